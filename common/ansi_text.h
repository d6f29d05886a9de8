#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The system's narrow ("ANSI") text is GB18030: the same bytes as GBK for every
// GBK character and lossless for all others. Settings, call records and chat
// history are stored in it.
QByteArray toAnsi(const QString& text);
QString fromAnsi(QByteArrayView bytes);
