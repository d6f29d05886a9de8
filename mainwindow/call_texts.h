#pragma once

#include "call_line.h"
#include "call_quality.h"

#include <QString>

// Shown for a caller whose number is absent or hidden.
inline const QString kUnknownCaller = QStringLiteral("未知号码");

// The caller's number in "Incoming call sip:NUMBER@host"; an absent or
// hidden number ("00000000") gives kUnknownCaller.
QString callerNumberOf(const QString& stateText);
// The number handed to the engine: "0" before a mobile number, then "512"
// in front when the subscriber shows their own number (never before "00").
QString dialString(const QString& number, bool showOwnNumber);
// "%d时%d分%d秒", "%d分%d秒", "%d秒", or empty for a call never answered.
QString durationText(const CallDuration& duration);
// One field of the call timer: "0%d" below 10, "%d" otherwise.
QString timerFieldText(int value);
// Hours, minutes and seconds of a number of seconds.
CallDuration durationOf(qint64 seconds);
// The picture of the quality mark ("Skins/quality_N.png", N bars).
QString callQualityImage(const CallQuality& quality);
// The tooltip of the quality mark: the verdict, then loss, jitter and
// round-trip time, one a line.
QString callQualityTip(const CallQuality& quality);
