#pragma once

#include <QObject>
#include <functional>

class QWidget;

// Counts the calls missed while the main window was not in front, until the
// window is activated again; changed runs whenever the count changes (the
// main window shows it in the tray icon's tooltip).
class MissedCallCounter : public QObject
{
    Q_OBJECT

public:
    MissedCallCounter(QWidget* window, std::function<void()> changed);

    // A call was missed: counted unless the user has the window in front.
    void callMissed();
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    std::function<void()> m_changed;
    int m_count = 0;
};
