#include "check_box_ui.h"

#include <QScopedValueRollback>

CCheckBoxUI::CCheckBoxUI(QWidget* parent) : QCheckBox(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Focus comes from the keyboard only: a click leaves it where it was,
    // and the focus mark shows only where the keyboard is.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QCheckBox::toggled, this, &CCheckBoxUI::changed);
}

void CCheckBoxUI::SetCheck(bool check)
{
    const QScopedValueRollback<bool> own(m_changingOwnState, true);
    setChecked(check);
}

void CCheckBoxUI::nextCheckState()
{
    notify(QStringLiteral("click"));
    const QScopedValueRollback<bool> own(m_changingOwnState, true);
    QCheckBox::nextCheckState();
}

// A change that came past both (an assistive technology's toggle) is a click.
void CCheckBoxUI::changed()
{
    if (!m_changingOwnState)
        notify(QStringLiteral("click"));
    notify(QStringLiteral("selectchanged"));
}
