#include "call_texts.h"

#include <QStringList>

QString dialString(const QString& number, bool showOwnNumber)
{
    static const QStringList mobilePrefixes = {
        QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("15"),
        QStringLiteral("16"), QStringLiteral("18"),
    };
    QString dialled = number;
    if (mobilePrefixes.contains(number.left(2)))
        dialled.prepend(QLatin1Char('0'));
    if (showOwnNumber && !number.startsWith(QLatin1String("00")))
        dialled.prepend(QStringLiteral("512"));
    return dialled;
}

QString durationText(const CallDuration& duration)
{
    if (duration.hours > 0) {
        return QStringLiteral("%1时%2分%3秒")
            .arg(duration.hours)
            .arg(duration.minutes)
            .arg(duration.seconds);
    }
    if (duration.minutes > 0)
        return QStringLiteral("%1分%2秒").arg(duration.minutes).arg(duration.seconds);
    if (duration.seconds > 0)
        return QStringLiteral("%1秒").arg(duration.seconds);
    return {};
}

QString timerFieldText(int value)
{
    return value < 10 ? QStringLiteral("0%1").arg(value) : QString::number(value);
}

CallDuration durationOf(qint64 seconds)
{
    CallDuration duration;
    duration.hours = int(seconds / 3600);
    duration.minutes = int(seconds / 60 % 60);
    duration.seconds = int(seconds % 60);
    return duration;
}

QString callerNumberOf(const QString& stateText)
{
    const qsizetype colon = stateText.indexOf(QLatin1Char(':'));
    const qsizetype at = stateText.indexOf(QLatin1Char('@'), colon + 1);
    const QString number =
        colon < 0 ? QString() : stateText.mid(colon + 1, at < 0 ? -1 : at - colon - 1);
    if (number.isEmpty() || number == QLatin1String("00000000"))
        return kUnknownCaller;
    return number;
}
