/*
 * Turns call data into the strings the window shows or dials: the dial string of a number, call
 * durations and timer fields, the caller's number from a state text, and the picture and tooltip
 * of the quality mark.
 */
#include "call_texts.h"

#include <QStringList>

QString dialString(const QString& number, bool showOwnNumber)
{
    static const QStringList mobilePrefixes = {
        QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("15"),
        QStringLiteral("16"), QStringLiteral("18"),
    };
    QString dialled = number;
    // The prefix test looks at the number's first two characters, e.g. "13800001111" becomes
    // "013800001111", and with showOwnNumber "512013800001111".
    if (mobilePrefixes.contains(number.left(2)))
        dialled.prepend(QLatin1Char('0'));
    // The "00" test is made on the number as given, before any "0" was added.
    if (showOwnNumber && !number.startsWith(QLatin1String("00")))
        dialled.prepend(QStringLiteral("512"));
    return dialled;
}

QString durationText(const CallDuration& duration)
{
    // Larger units decide the form: with hours every field is shown even when zero, e.g. 1 hour
    // and 5 seconds gives "1时0分5秒".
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
    // Example: 7 gives "07", 42 gives "42".
    return value < 10 ? QStringLiteral("0%1").arg(value) : QString::number(value);
}

CallDuration durationOf(qint64 seconds)
{
    CallDuration duration;
    // Example: 3725 seconds give 1 hour, 2 minutes and 5 seconds.
    duration.hours = int(seconds / 3600);
    duration.minutes = int(seconds / 60 % 60);
    duration.seconds = int(seconds % 60);
    return duration;
}

QString callerNumberOf(const QString& stateText)
{
    const qsizetype colon = stateText.indexOf(QLatin1Char(':'));
    // The '@' is searched only after the colon; with no '@' the number runs to the end of the
    // text, and with no colon it is empty.
    const qsizetype at = stateText.indexOf(QLatin1Char('@'), colon + 1);
    const QString number =
        colon < 0 ? QString() : stateText.mid(colon + 1, at < 0 ? -1 : at - colon - 1);
    if (number.isEmpty() || number == QLatin1String("00000000"))
        return kUnknownCaller;
    return number;
}

QString callQualityImage(const CallQuality& quality)
{
    return QStringLiteral("Skins/quality_%1.png").arg(quality.bars());
}

QString callQualityTip(const CallQuality& quality)
{
    static const QString verdicts[] = {
        QStringLiteral("很差"), QStringLiteral("差"),   QStringLiteral("一般"),
        QStringLiteral("好"),   QStringLiteral("很好"),
    };
    // Loss is shown with one decimal, jitter and round-trip time rounded to whole milliseconds.
    return QStringLiteral("通话质量：%1\n丢包率：%2%\n抖动：%3 毫秒\n往返时延：%4 毫秒")
        .arg(verdicts[quality.bars() - 1])
        .arg(double(quality.lossPercent), 0, 'f', 1)
        .arg(qRound(quality.jitterMs))
        .arg(qRound(quality.roundTripMs));
}
