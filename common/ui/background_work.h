#pragma once

#include <QCoreApplication>
#include <QPointer>
#include <chrono>
#include <optional>
#include <thread>
#include <utility>

// The count of workers still running, kept so that the program's end can
// wait for them: a worker left running would meet the program's static data
// being destroyed under it.
void backgroundWorkStarted();
void backgroundWorkFinished();

// Waits until every worker has finished, at most bound; false when some are
// still running then (a request that hangs until its time-out).
bool waitForBackgroundWork(std::chrono::milliseconds bound);

// Runs work (a slow request) on a thread of its own and hands its result to
// done on the user-interface thread, unless receiver was destroyed by then.
// Only done touches windows. The worker counts as finished once it has
// handed its result over and let go of everything it held.
template <typename Work, typename Done>
void runInBackground(QObject* receiver, Work work, Done done)
{
    auto job = [receiver = QPointer<QObject>(receiver), work = std::move(work),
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
    };
    backgroundWorkStarted();
    std::thread([job = std::optional(std::move(job))]() mutable {
        (*job)();
        job.reset();
        backgroundWorkFinished();
    }).detach();
}
