#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <thread>
#include <utility>

// Runs work (a slow request) on a thread of its own and hands its result to
// done on the user-interface thread, unless receiver was destroyed by then.
// Only done touches windows. The thread is not kept: nobody waits for it.
template <typename Work, typename Done>
void runInBackground(QObject* receiver, Work work, Done done)
{
    std::thread([receiver = QPointer<QObject>(receiver), work = std::move(work),
                 done = std::move(done)]() mutable {
        auto result = work();
        QCoreApplication* application = QCoreApplication::instance();
        if (!application)
            return;
        QMetaObject::invokeMethod(
            application,
            [receiver, result = std::move(result), done = std::move(done)]() mutable {
                if (receiver)
                    done(std::move(result));
            },
            Qt::QueuedConnection);
    }).detach();
}
