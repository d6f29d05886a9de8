#pragma once

#include <QString>

class QObject;

// The root object of one of the program's plugins: installed next to the
// programs, or, for programs of the build tree only, where the build puts it.
// Null when it cannot be loaded. Plugins keep heavy libraries (the web
// engine, Qt Multimedia) out of a program until it first needs them.
QObject* loadProgramPlugin(const QString& fileName);
