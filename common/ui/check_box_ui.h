#pragma once

#include "control_ui.h"

#include <QCheckBox>

// A check box. A click sends "click", then "selectchanged"; so does a toggle
// by an assistive technology. A change made with SetCheck sends
// "selectchanged" alone.
class CCheckBoxUI : public QCheckBox, public CControlUI
{
    Q_OBJECT

public:
    explicit CCheckBoxUI(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }

    bool GetCheck() const { return isChecked(); }
    void SetCheck(bool check);

protected:
    void nextCheckState() override;

private:
    void changed();

    bool m_changingOwnState = false;
};
