/*
 * Returns the current local date and time as fixed-width text.
 */
#include "local_time.h"

#include <QDateTime>

QString localTimeText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}
