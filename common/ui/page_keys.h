#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

class WindowImplBase;

// Keys that move between the pages of a window whose pages are chosen by the
// options of one group: Ctrl+Tab and Ctrl+PgDown choose the next option,
// Ctrl+Shift+Tab and Ctrl+PgUp the one before, as a click on it would; after
// the last comes the first again, and before the first the last. The chosen
// option takes the keyboard focus, so what was focused on the page left
// behind does not stay focused out of sight.
class PageKeys : public QObject
{
    Q_OBJECT

public:
    PageKeys(WindowImplBase& window, QString group);

private:
    void addShortcut(const QList<QKeySequence>& keys, int step);
    void choose(int step);

    WindowImplBase& m_window;
    QString m_group;
};
