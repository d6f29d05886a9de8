#include "option_ui.h"

#include "paint_manager_ui.h"

#include <QScopedValueRollback>

COptionUI::COptionUI(QWidget* parent) : QRadioButton(parent)
{
    setAutoExclusive(false);
    setCursor(Qt::PointingHandCursor);
    // Focus comes from the keyboard only: a click leaves it where it was,
    // and the focus mark shows only where the keyboard is.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::toggled, this, &COptionUI::changedFromOutside);
}

void COptionUI::Selected(bool selected, bool sendNotify)
{
    if (isChecked() == selected)
        return;
    setCheckedOwn(selected);
    CPaintManagerUI* manager = GetManager();
    if (m_group.isEmpty()) {
        if (sendNotify)
            notify(QStringLiteral("selectchanged"));
        return;
    }
    if (!selected || !manager)
        return;
    for (COptionUI* other : manager->GetOptionGroup(m_group)) {
        if (other != this)
            other->Selected(false, sendNotify);
    }
    if (sendNotify)
        notify(QStringLiteral("selectchanged"));
}

void COptionUI::nextCheckState()
{
    notify(QStringLiteral("click"));
    Selected(m_group.isEmpty() ? !isChecked() : true);
}

// An assistive technology's toggle sets the state directly, past the click
// (and so past the group and the window). The change is taken back and made
// again as a click makes it. A skin being built sets its states freely.
void COptionUI::changedFromOutside(bool checked)
{
    if (m_changingOwnState || !GetManager())
        return;
    setCheckedOwn(!checked);
    nextCheckState();
}

void COptionUI::setCheckedOwn(bool checked)
{
    const QScopedValueRollback<bool> own(m_changingOwnState, true);
    setChecked(checked);
}

bool COptionUI::applyAttribute(const QString& name, const QString& value)
{
    if (name == QLatin1String("group")) {
        m_group = value;
        return true;
    }
    if (name == QLatin1String("selectedimage")) {
        setCheckedImage(value);
        return true;
    }
    return false;
}
