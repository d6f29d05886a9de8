/*
 * Turns mouse and key input on a list row into list selection and row notifications. A left press
 * or Space goes through pressed(), which first asks the owning list to select the row and then
 * sends "itemclick"; a left double click or Enter sends "itemactivate". The owner is looked up
 * anew from the enclosing control each time, so a row outside a list still notifies but reports
 * index -1.
 */
#include "list_container_element_ui.h"

#include "list_ui.h"

#include <QKeyEvent>
#include <QMouseEvent>

CListContainerElementUI::CListContainerElementUI(QWidget* parent) : CContainerUI(parent)
{
    // Starts unselected; CListUI flips this property and repolishes the row when the selection
    // moves.
    setProperty("selected", false);
    setFocusPolicy(Qt::TabFocus);
}

CListUI* CListContainerElementUI::GetOwner() const
{
    return dynamic_cast<CListUI*>(GetParent());
}

int CListContainerElementUI::GetIndex() const
{
    CListUI* list = GetOwner();
    return list ? list->GetItemIndex(const_cast<CListContainerElementUI*>(this)) : -1;
}

void CListContainerElementUI::Expand(bool expand)
{
    if (m_expanded == expand)
        return;
    m_expanded = expand;
    notify(QStringLiteral("itemexpand"));
}

void CListContainerElementUI::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        CContainerUI::mousePressEvent(event);
        return;
    }
    event->accept();
    pressed();
}

void CListContainerElementUI::pressed()
{
    // Selection comes first, so a handler of "itemclick" already sees this row as the list's
    // current one.
    if (CListUI* list = GetOwner())
        list->rowPressed(this);
    notify(QStringLiteral("itemclick"));
}

void CListContainerElementUI::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        CContainerUI::mouseDoubleClickEvent(event);
        return;
    }
    event->accept();
    notify(QStringLiteral("itemactivate"));
}

void CListContainerElementUI::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        pressed();
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        notify(QStringLiteral("itemactivate"));
        break;
    case Qt::Key_Up:
        focusNeighbour(-1);
        break;
    case Qt::Key_Down:
        focusNeighbour(1);
        break;
    default:
        CContainerUI::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CListContainerElementUI::focusNeighbour(int step)
{
    CListUI* list = GetOwner();
    // A hidden neighbour leaves the focus where it is, so the keys do not move into rows out of
    // sight.
    CControlUI* neighbour = list ? list->GetItemAt(GetIndex() + step) : nullptr;
    if (neighbour && neighbour->IsVisible())
        neighbour->widget()->setFocus(Qt::TabFocusReason);
}

// A row reached by the keyboard scrolls into sight.
void CListContainerElementUI::focusInEvent(QFocusEvent* event)
{
    CContainerUI::focusInEvent(event);
    if (CListUI* list = GetOwner())
        list->EnsureVisible(GetIndex());
}
