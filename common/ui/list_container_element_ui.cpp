#include "list_container_element_ui.h"

#include "list_ui.h"

#include <QMouseEvent>

CListContainerElementUI::CListContainerElementUI(QWidget* parent) : CContainerUI(parent)
{
    setProperty("selected", false);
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
