#pragma once

#include <QString>

// The text between "<location>" and "</location>" of the number-location
// answer; to the end of the answer without the closing tag, empty without the
// opening one.
QString locationOf(const QString& answer);
