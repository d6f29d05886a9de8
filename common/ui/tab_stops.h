#pragma once

#include <QList>

class QWidget;

// The widgets of a window that Tab reaches, in the order its layouts place
// them (a grid row by row), so that Tab follows what the user reads, also for
// rows and buttons added at any place while the window runs. Only what is
// shown and enabled counts; a widget whose focus goes to a proxy counts once.
QList<QWidget*> tabStopsInLayoutOrder(QWidget* window);
