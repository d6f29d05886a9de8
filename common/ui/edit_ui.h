#pragma once

#include "control_ui.h"

#include <QLineEdit>

// A one-line input. Enter sends "return" (and goes no further); taking the
// focus sends "setfocus".
class CEditUI : public QLineEdit, public CControlUI
{
    Q_OBJECT

public:
    explicit CEditUI(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }

    void SetPasswordMode(bool password) { setEchoMode(password ? Password : Normal); }
    bool IsPasswordMode() const { return echoMode() == Password; }
    void SetMaxChar(int count) { setMaxLength(count); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
};
