#pragma once

#include "container_ui.h"

#include <QVBoxLayout>

// A container that stacks its items from top to bottom.
class CVerticalLayoutUI : public CContainerUI
{
    Q_OBJECT

public:
    explicit CVerticalLayoutUI(QWidget* parent = nullptr) : CContainerUI(parent)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
};
