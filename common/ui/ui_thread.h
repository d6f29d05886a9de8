#pragma once

#include <QObject>
#include <QThread>

// Runs work on the thread that owns context: at once when already there,
// otherwise queued (dropped if context is gone before it runs).
template <typename Work> void runOnThreadOf(QObject* context, Work work)
{
    if (QThread::currentThread() == context->thread())
        work();
    else
        QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
}

// True on the thread that runs the application's event loop.
bool isUiThread();
