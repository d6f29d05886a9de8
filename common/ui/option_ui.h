#pragma once

#include "control_ui.h"

#include <QRadioButton>

// A selectable button. Options sharing a group name in one window are
// exclusive: clicking selects, and "selectchanged" is sent by the newly
// selected one. Without a group a click toggles, and "selectchanged" is sent
// on every change. A click sends "click" first. The mouse, the Space key and
// an assistive technology's press or toggle all act as that click.
class COptionUI : public QRadioButton, public CControlUI
{
    Q_OBJECT

public:
    explicit COptionUI(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }

    QString GetGroup() const { return m_group; }
    void SetGroup(const QString& group) { m_group = group; }
    bool IsSelected() const { return isChecked(); }
    void Selected(bool selected, bool sendNotify = true);

protected:
    void nextCheckState() override;
    bool applyAttribute(const QString& name, const QString& value) override;

private:
    void changedFromOutside(bool checked);
    void setCheckedOwn(bool checked);

    QString m_group;
    bool m_changingOwnState = false;
};
