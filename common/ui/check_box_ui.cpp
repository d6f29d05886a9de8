#include "check_box_ui.h"

CCheckBoxUI::CCheckBoxUI(QWidget* parent) : QCheckBox(parent)
{
    setCursor(Qt::PointingHandCursor);
    connect(this, &QCheckBox::toggled, this, [this] { notify(QStringLiteral("selectchanged")); });
}

void CCheckBoxUI::nextCheckState()
{
    notify(QStringLiteral("click"));
    QCheckBox::nextCheckState();
}
