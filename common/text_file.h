#pragma once

#include <QString>

enum class WriteMode
{
    Append = 0,
    Replace = 1
};

// The whole file decoded from the ANSI code page; empty when it cannot be read.
QString readTextFile(const QString& path);

// Writes the text in the ANSI code page without terminator. Append creates a
// missing file; Replace swaps in a complete new file so that a crash mid-write
// leaves the old one intact. The kind must be "txt" or empty.
bool writeTextFile(WriteMode mode, const QString& path, const QString& text,
                   const QString& kind = QString());

// Appends lines (the text ends in a line break) as a whole new file, so that a
// crash leaves the old file or the new one, never a torn line. When the old
// last line lacks its end, a line break goes first, so that it never
// swallows the new one.
bool appendTextLines(const QString& path, const QString& text);

// Replaces the file as writeTextFile does, readable and writable by its
// owner alone (0600): for files that hold a password.
bool writePrivateTextFile(const QString& path, const QString& text);

// Creates the folder (its parents as usual) for its owner alone (0700), and
// takes the other users' access away from one that exists already.
bool makePrivateFolder(const QString& path);

// True for an existing non-empty file, or one that can be opened for reading.
bool fileExists(const QString& path);
