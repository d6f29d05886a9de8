#pragma once

#include "control_ui.h"

#include <QComboBox>

// A drop-down choice; each change of the chosen item sends "itemselect".
// Its text is the chosen item's text.
class CComboUI : public QComboBox, public CControlUI
{
    Q_OBJECT

public:
    explicit CComboUI(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }

    int GetCurSel() const { return currentIndex(); }
    bool SelectItem(int index);
    int GetCount() const { return count(); }
    QString GetItemText(int index) const { return itemText(index); }
    void AddItem(const QString& text) { addItem(text); }

protected:
    QString textNow() const override { return currentText(); }
    void setTextNow(const QString& text) override { setCurrentText(text); }
};
