#pragma once

#include <QChar>
#include <QString>

// Looks a key up in a flat "key:value,key:value" text (or "key=value" with '='
// as value separator). Braces, brackets and double quotes are ignored, spaces
// are removed from names, the first matching pair wins. Empty when absent.
QString findValue(const QString& key, const QString& text, QChar pairSeparator,
                  QChar valueSeparator);

// True when every character is an ASCII digit; true for the empty text.
bool isDigits(const QString& text);
