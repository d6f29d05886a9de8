#pragma once

#include <QString>

// Mirrors letters (a<->Z, b<->Y, ...) and shifts digits by five; keeps at
// most 32 characters. Applying it twice gives the text back.
QString scramblePassword(const QString& password);
