#pragma once

#include "label_ui.h"

// A text that wraps onto several lines.
class CTextUI : public CLabelUI
{
    Q_OBJECT

public:
    explicit CTextUI(QWidget* parent = nullptr) : CLabelUI(parent) { setWordWrap(true); }
};
