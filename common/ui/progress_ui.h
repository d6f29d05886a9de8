/*
 * A progress bar exposed as a control: the getter and range setters call QProgressBar directly,
 * while SetValue may be called from any thread.
 */
#pragma once

#include "control_ui.h"

#include <QProgressBar>

class CProgressUI : public QProgressBar, public CControlUI
{
    Q_OBJECT

public:
    explicit CProgressUI(QWidget* parent = nullptr) : QProgressBar(parent) {}

    QWidget* widget() override { return this; }

    int GetValue() const { return value(); }
    void SetValue(int value);
    void SetMinValue(int value) { setMinimum(value); }
    void SetMaxValue(int value) { setMaximum(value); }
};
