#pragma once

#include "control_ui.h"

#include <QPushButton>

// A push button; a click sends "click".
class CButtonUI : public QPushButton, public CControlUI
{
    Q_OBJECT

public:
    explicit CButtonUI(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
};
