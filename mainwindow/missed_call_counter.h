#pragma once

#include <QObject>
#include <QString>

class TrayIcon;
class QWidget;

// Counts the calls missed while the main window was not in front and shows
// the count in the tray icon's tooltip until the window is activated again.
class MissedCallCounter : public QObject
{
    Q_OBJECT

public:
    MissedCallCounter(QWidget* window, TrayIcon* tray);

    // A call was missed: counted unless the user has the window in front.
    void callMissed();
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCount();

    QWidget* m_window;
    TrayIcon* m_tray;
    QString m_tip; // the tooltip without a count
    int m_count = 0;
};
