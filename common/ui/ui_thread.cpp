/*
 * Without an application object, no thread counts as the user-interface thread.
 */
#include "ui_thread.h"

#include <QCoreApplication>

bool isUiThread()
{
    return qApp && QThread::currentThread() == qApp->thread();
}
