#pragma once

#include <QString>

// Opens a web page in the user's default browser.
bool openUrl(const QString& url);

// Starts another program of the installation ("update", "kelvoxphone") from
// the current folder, which is the installation folder, and does not wait.
bool startProgram(const QString& name);
