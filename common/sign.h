#pragma once

#include <QString>

// Fixed salt appended to the signed account value.
inline constexpr char kSignSalt[] = "!*~pelgrum^@";

// MD5 of the low 8 bits of each UTF-16 unit, as 32 lower-case hex digits.
QString makeSign(const QString& text);
