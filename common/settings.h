#pragma once

#include <QString>

// The per-user data folder, relative to the installation folder.
QString dataFolderName();
// "KVPhone/config.conf": comma-separated key=value pairs in the ANSI code page.
QString configPath();

// The settings text (at most its first 1023 bytes); empty when missing.
QString readConfig();
// Creates the data folder, private to its user: the settings hold the password.
void makeDataFolder();
// Sets one pair: a known key keeps its place, a new key goes to the end. The
// file is private to its user. A value the format cannot keep (one holding
// ",", "=", a brace, a bracket, a double quote or a zero character) is written
// as the empty text.
void writeConfigValue(const QString& key, const QString& value);
// One value of the settings text, empty when absent.
QString configValue(const QString& key);
