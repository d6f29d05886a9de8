#include "button_ui.h"

CButtonUI::CButtonUI(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QPushButton::clicked, this, [this] { notify(QStringLiteral("click")); });
}
