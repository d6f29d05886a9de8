/*
 * Keeps the rows in a content widget inside a scroll area and tracks the selected row through a
 * guarded pointer. SelectItem scrolls the row into sight, clears the old row's "selected"
 * property, sets the new row's, and repolishes both so style sheets follow; then it sends
 * "itemselect". Rows report presses through rowPressed, and the labels of each added row follow
 * the HTML setting.
 */
#include "list_ui.h"

#include "label_ui.h"
#include "list_container_element_ui.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

namespace {

void setRowSelected(QWidget* row, bool selected)
{
    if (!row)
        return;
    row->setProperty("selected", selected);
    // Style sheets read dynamic properties only when the widget is polished.
    row->style()->unpolish(row);
    row->style()->polish(row);
    row->update();
}

} // namespace

CListUI::CListUI(QWidget* parent)
    : CContainerUI(parent), m_scrollArea(new QScrollArea(this)), m_content(new QWidget)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_scrollArea);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    // The rows are what the keyboard reaches, not the area around them.
    m_scrollArea->setFocusPolicy(Qt::NoFocus);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content->setObjectName(QStringLiteral("listContent"));
    auto* rows = new QVBoxLayout(m_content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    // The stretch takes up the height the rows leave unfilled.
    rows->addStretch();
    m_scrollArea->setWidget(m_content);
}

int CListUI::GetCurSel() const
{
    // A selected row that is deleted clears the QPointer, so the result then becomes -1.
    return m_selected ? GetItemIndex(dynamic_cast<CControlUI*>(m_selected.data())) : -1;
}

bool CListUI::SelectItem(int index)
{
    CControlUI* row = GetItemAt(index);
    if (!row)
        return false;
    // Scrolls even when the row is already selected, so selecting it again brings it back into
    // sight without a second "itemselect".
    EnsureVisible(index);
    if (m_selected == row->widget())
        return true;
    setRowSelected(m_selected, false);
    m_selected = row->widget();
    setRowSelected(m_selected, true);
    notify(QStringLiteral("itemselect"), index);
    return true;
}

void CListUI::EnsureVisible(int index)
{
    if (CControlUI* row = GetItemAt(index))
        m_scrollArea->ensureWidgetVisible(row->widget(), 0, 0);
}

void CListUI::SetItemShowHtml(bool html)
{
    m_itemShowHtml = html;
    for (CControlUI* item : items())
        itemAdded(item);
}

void CListUI::itemAdded(CControlUI* item)
{
    for (CLabelUI* label : item->widget()->findChildren<CLabelUI*>())
        label->SetShowHtml(m_itemShowHtml);
}

bool CListUI::applyAttribute(const QString& name, const QString& value)
{
    if (name == QLatin1String("itemshowhtml")) {
        // Any value other than exactly "true" turns HTML off.
        SetItemShowHtml(value == QLatin1String("true"));
        return true;
    }
    if (name == QLatin1String("vscrollbar")) {
        m_scrollArea->setVerticalScrollBarPolicy(
            value == QLatin1String("true") ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        return true;
    }
    return false;
}

void CListUI::rowPressed(CListContainerElementUI* row)
{
    SelectItem(GetItemIndex(row));
}
