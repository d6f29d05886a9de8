#include "option_ui.h"

#include "paint_manager_ui.h"

COptionUI::COptionUI(QWidget* parent) : QRadioButton(parent)
{
    setAutoExclusive(false);
    setCursor(Qt::PointingHandCursor);
}

void COptionUI::Selected(bool selected, bool sendNotify)
{
    if (isChecked() == selected)
        return;
    setChecked(selected);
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
