/*
 * Counts missed calls through callMissed and clears the count from an event filter on the window;
 * both report each change through the callback, and the counter is parented to the window.
 */
#include "missed_call_counter.h"

#include <QEvent>
#include <QWidget>
#include <utility>

MissedCallCounter::MissedCallCounter(QWidget* window, std::function<void()> changed)
    : QObject(window), m_window(window), m_changed(std::move(changed))
{
    window->installEventFilter(this);
}

void MissedCallCounter::callMissed()
{
    if (m_window->isActiveWindow())
        return;
    ++m_count;
    m_changed();
}

bool MissedCallCounter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::WindowActivate && m_count > 0) {
        m_count = 0;
        m_changed();
    }
    return false;
}
