#pragma once

#include <QString>

enum class WriteMode { Append = 0, Replace = 1 };

// The whole file decoded from the ANSI code page; empty when it cannot be read.
QString readTextFile(const QString& path);

// Writes the text in the ANSI code page without terminator. Append creates a
// missing file; Replace swaps in a complete new file so that a crash mid-write
// leaves the old one intact. The kind must be "txt" or empty.
bool writeTextFile(WriteMode mode, const QString& path, const QString& text,
                   const QString& kind = QString());

// True for an existing non-empty file, or one that can be opened for reading.
bool fileExists(const QString& path);
