/*
 * Wraps a QSystemTrayIcon: the icon path goes through the skin resolver, activation reasons become
 * two signals, and popupMenu runs a blocking menu whose actions carry command ids.
 */
#include "tray_icon.h"

#include "skin_paths.h"

#include <QCursor>
#include <QMenu>

TrayIcon::TrayIcon(const QString& iconPath, const QString& tip, QObject* parent)
    : QObject(parent), m_icon(QIcon(resolveSkinImage(iconPath)))
{
    m_icon.setToolTip(tip);
    connect(&m_icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Other reasons, such as a double click, emit nothing.
                if (reason == QSystemTrayIcon::Trigger)
                    emit leftClicked();
                else if (reason == QSystemTrayIcon::Context)
                    emit rightClicked();
            });
}

bool TrayIcon::isTrayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::show()
{
    m_icon.show();
}

void TrayIcon::remove()
{
    m_icon.hide();
}

int TrayIcon::popupMenu(const QList<TrayMenuItem>& items)
{
    QMenu menu;
    for (const TrayMenuItem& item : items)
        menu.addAction(item.text)->setData(item.commandId);
    // Bottom-aligned at the pointer, as menus of a tray at the screen's foot open.
    const QPoint pointer = QCursor::pos();
    // Shifted up by the menu's height: with the pointer at y 1060 and an 80-pixel menu, the menu
    // opens at y 980.
    const QAction* chosen = menu.exec(QPoint(pointer.x(), pointer.y() - menu.sizeHint().height()));
    return chosen ? chosen->data().toInt() : 0;
}
