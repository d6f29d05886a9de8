#pragma once

#include "container_ui.h"

#include <QHBoxLayout>

// A container that lines its items up from left to right.
class CHorizontalLayoutUI : public CContainerUI
{
    Q_OBJECT

public:
    explicit CHorizontalLayoutUI(QWidget* parent = nullptr) : CContainerUI(parent)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
};
