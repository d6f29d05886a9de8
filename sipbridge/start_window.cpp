/*
 * Centres the window on its screen's available area; on close, linphoneUninit(0) runs before
 * QCoreApplication::exit(0), so the engine stops before the event loop ends.
 */
#include "start_window.h"

#include "sip_core.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QScreen>

StartWindow::StartWindow(QWidget* parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("登录"));
    resize(300, 550);
    if (const QScreen* screen = this->screen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void StartWindow::closeEvent(QCloseEvent* event)
{
    linphoneUninit(0);
    QCoreApplication::exit(0);
    event->accept();
}
