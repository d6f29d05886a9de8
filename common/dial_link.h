#pragma once

#include <QString>

// The telephone number of a link the desktop hands to the program
// ("tel:+86-138-0000-0001", "sip:02000000001@host;user=phone"): percent
// escapes decoded, visual separators dropped, the country code of China taken
// off and any other "+" written as the international prefix "00". Empty when
// the argument is no such link or holds anything but a dialable number.
QString numberFromDialLink(const QString& argument);
