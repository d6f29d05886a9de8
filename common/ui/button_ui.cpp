#include "button_ui.h"

CButtonUI::CButtonUI(QWidget* parent) : QPushButton(parent)
{
    setAutoDefault(false);
    setCursor(Qt::PointingHandCursor);
    // Focus comes from the keyboard only: a click leaves it where it was,
    // and the focus mark shows only where the keyboard is.
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QPushButton::clicked, this, [this] { notify(QStringLiteral("click")); });
}
