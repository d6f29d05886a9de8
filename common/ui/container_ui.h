#pragma once

#include "control_ui.h"

#include <QFrame>

// A control holding other controls. Items placed by the layout keep its
// order; floating items sit where their "pos" says.
class CContainerUI : public QFrame, public CControlUI
{
    Q_OBJECT

public:
    explicit CContainerUI(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }

    bool Add(CControlUI* control);
    bool AddAt(CControlUI* control, int index);
    // Takes the control out and destroys it once the current event is over
    // (the control may be the sender of the notification being handled).
    bool Remove(CControlUI* control);
    bool RemoveAt(int index);
    void RemoveAll();
    int GetCount() const { return items().size(); }
    CControlUI* GetItemAt(int index) const;
    int GetItemIndex(CControlUI* control) const { return items().indexOf(control); }

protected:
    // The widget whose children are the items (a list's content area).
    virtual QWidget* itemHost() { return this; }
    QWidget* itemHost() const { return const_cast<CContainerUI*>(this)->itemHost(); }
    // Items in order: those placed by the layout, then floating ones.
    QList<CControlUI*> items() const;
    // A new item has joined the container.
    virtual void itemAdded(CControlUI*) {}

private:
    void insertIntoLayout(QWidget* child, int index);
};
