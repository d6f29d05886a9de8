#pragma once

#include "control_ui.h"

#include <QCheckBox>

// A check box. A click sends "click", then "selectchanged"; so does every
// change made with SetCheck.
class CCheckBoxUI : public QCheckBox, public CControlUI
{
    Q_OBJECT

public:
    explicit CCheckBoxUI(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }

    bool GetCheck() const { return isChecked(); }
    void SetCheck(bool check) { setChecked(check); }

protected:
    void nextCheckState() override;
};
