#pragma once

#include "control_ui.h"

#include <QLabel>

// A single-line text or image.
class CLabelUI : public QLabel, public CControlUI
{
    Q_OBJECT

public:
    explicit CLabelUI(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    // Rich text (HTML) or plain text.
    void SetShowHtml(bool html) { setTextFormat(html ? Qt::RichText : Qt::PlainText); }
};
