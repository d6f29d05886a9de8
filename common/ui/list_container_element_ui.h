#pragma once

#include "container_ui.h"

class CListUI;

// A row of a list that holds other controls. Clicking it selects it; see
// CListUI for the notifications. From the keyboard, Tab reaches each row,
// Up and Down go to the row above or below, Space acts as a click on the row
// and Enter as a double click.
class CListContainerElementUI : public CContainerUI
{
    Q_OBJECT

public:
    explicit CListContainerElementUI(QWidget* parent = nullptr);

    // The list this row belongs to, or null.
    CListUI* GetOwner() const;
    int GetIndex() const;
    bool IsSelected() const { return property("selected").toBool(); }
    // Opens or closes the row's own content (tree nodes); sends "itemexpand".
    void Expand(bool expand);
    bool IsExpanded() const { return m_expanded; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void pressed();
    void focusNeighbour(int step);

    bool m_expanded = false;
};
