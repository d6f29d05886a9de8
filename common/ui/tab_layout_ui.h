/*
 * Wraps QStackedWidget as a control whose pages are controls.
 */
#pragma once

#include "control_ui.h"

#include <QStackedWidget>

// Pages of which one is shown at a time.
class CTabLayoutUI : public QStackedWidget, public CControlUI
{
    Q_OBJECT

public:
    explicit CTabLayoutUI(QWidget* parent = nullptr) : QStackedWidget(parent) {}

    QWidget* widget() override { return this; }

    int GetCurSel() const { return currentIndex(); }
    bool SelectItem(int index);
    int GetCount() const { return count(); }
    CControlUI* GetItemAt(int index) const
    {
        // Null for an index out of range or for a page that is not a control.
        return dynamic_cast<CControlUI*>(QStackedWidget::widget(index));
    }
    bool Add(CControlUI* page);
};
