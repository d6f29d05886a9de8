#pragma once

#include <QString>

// The text between "<location>" and the first "</location>" after it in the
// number-location answer; empty when either tag is missing.
QString locationOf(const QString& answer);
