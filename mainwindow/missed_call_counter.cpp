#include "missed_call_counter.h"

#include "tray_icon.h"

#include <QEvent>
#include <QWidget>

MissedCallCounter::MissedCallCounter(QWidget* window, TrayIcon* tray)
    : QObject(window), m_window(window), m_tray(tray), m_tip(tray->tip())
{
    window->installEventFilter(this);
}

void MissedCallCounter::callMissed()
{
    if (m_window->isActiveWindow())
        return;
    ++m_count;
    showCount();
}

bool MissedCallCounter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::WindowActivate && m_count > 0) {
        m_count = 0;
        showCount();
    }
    return false;
}

void MissedCallCounter::showCount()
{
    const QString tip =
        m_count > 0 ? QStringLiteral("%1\n未接来电：%2").arg(m_tip).arg(m_count) : m_tip;
    m_tray->systemTrayIcon().setToolTip(tip);
}
