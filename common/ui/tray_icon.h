#pragma once

#include <QList>
#include <QObject>
#include <QSystemTrayIcon>

struct TrayMenuItem
{
    QString text;
    int commandId;
};

// The program's icon in the desktop's tray. It is shown even when the desktop
// has no tray yet (it docks when one appears); a window must not hide itself
// into a missing tray, so ask isTrayAvailable() first.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    TrayIcon(const QString& iconPath, const QString& tip, QObject* parent = nullptr);

    static bool isTrayAvailable();

    void show();
    void remove();
    bool isShown() const { return m_icon.isVisible(); }
    QString tip() const { return m_icon.toolTip(); }
    // Opens a menu at the mouse pointer and returns the chosen item's command
    // id once it closes; 0 when nothing was chosen.
    int popupMenu(const QList<TrayMenuItem>& items);

    QSystemTrayIcon& systemTrayIcon() { return m_icon; }

signals:
    void leftClicked();
    void rightClicked();

private:
    QSystemTrayIcon m_icon;
};
