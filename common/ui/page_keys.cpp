/*
 * Installs window-wide shortcuts that cycle through the enabled, visible options of one group.
 * Each shortcut calls choose with a step of 1 or -1. That finds the checked option, wraps around
 * the ends, focuses the next option and clicks it, so the option's own click handling does the
 * selecting and the notifying.
 */
#include "page_keys.h"

#include "option_ui.h"
#include "window_impl_base.h"

#include <QShortcut>
#include <algorithm>

PageKeys::PageKeys(WindowImplBase& window, QString group)
    : QObject(&window), m_window(window), m_group(std::move(group))
{
    addShortcut({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)},
                1);
    // Shift+Tab arrives as Backtab on most keyboards, as Tab on some.
    addShortcut({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                 QKeySequence(Qt::CTRL | Qt::Key_PageUp)},
                -1);
}

void PageKeys::addShortcut(const QList<QKeySequence>& keys, int step)
{
    auto* shortcut = new QShortcut(&m_window);
    shortcut->setKeys(keys);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, step] { choose(step); });
}

void PageKeys::choose(int step)
{
    QList<COptionUI*> options = m_window.paintManager().GetOptionGroup(m_group);
    options.removeIf([this](const COptionUI* option) {
        return !option->isEnabled() || !option->isVisibleTo(&m_window);
    });
    if (options.isEmpty())
        return;
    const int count = static_cast<int>(options.size());
    const auto selected = std::find_if(options.cbegin(), options.cend(),
                                       [](const COptionUI* option) { return option->isChecked(); });
    // With none checked, a forward step starts from -1 so the first option comes next, and a
    // backward step starts from 0 so (0 - 1 + count) % count picks the last; with 3 options that
    // is 2.
    const int current = selected == options.cend() ? (step > 0 ? -1 : 0)
                                                   : static_cast<int>(selected - options.cbegin());
    COptionUI* next = options.at((current + step + count) % count);
    next->setFocus(Qt::TabFocusReason);
    next->click();
}
