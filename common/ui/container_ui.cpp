/*
 * Holds child controls in two ways: in the host widget's layout, or as floating children placed by
 * geometry. The item order is derived from the layout and the children each time it is asked for,
 * so nothing is kept in a separate list that could drift out of step.
 */
#include "container_ui.h"

#include <QBoxLayout>

CContainerUI::CContainerUI(QWidget* parent) : QFrame(parent) {}

bool CContainerUI::Add(CControlUI* control)
{
    return AddAt(control, -1);
}

bool CContainerUI::AddAt(CControlUI* control, int index)
{
    // A container cannot hold itself.
    if (!control || control->widget() == this)
        return false;
    QWidget* child = control->widget();
    // A floating child keeps the rectangle it already had, and only its parent changes to the item
    // host.
    if (control->IsFloat()) {
        const QRect geometry = child->geometry();
        child->setParent(itemHost());
        child->setGeometry(geometry);
    } else {
        insertIntoLayout(child, index);
    }
    // The child is shown unless it was explicitly hidden, so a control declared invisible stays
    // invisible after it is added.
    if (!child->isHidden() || !child->testAttribute(Qt::WA_WState_ExplicitShowHide))
        child->show();
    itemAdded(control);
    return true;
}

bool CContainerUI::Remove(CControlUI* control)
{
    // Only current items can be removed, so a null or foreign control returns false.
    if (!control || !items().contains(control))
        return false;
    QWidget* child = control->widget();
    if (QLayout* layout = itemHost()->layout())
        layout->removeWidget(child);
    child->hide();
    // Clearing the parent takes the child out of items() at once, even though deleteLater destroys
    // it only later.
    child->setParent(nullptr);
    child->deleteLater();
    return true;
}

bool CContainerUI::RemoveAt(int index)
{
    return Remove(GetItemAt(index));
}

void CContainerUI::RemoveAll()
{
    // Iterates over a snapshot of the items, so removing them during the loop is harmless.
    for (CControlUI* item : items())
        Remove(item);
}

CControlUI* CContainerUI::GetItemAt(int index) const
{
    const QList<CControlUI*> all = items();
    // Out-of-range indexes, negative ones included, give null, which Remove then refuses.
    return index >= 0 && index < all.size() ? all[index] : nullptr;
}

QList<CControlUI*> CContainerUI::items() const
{
    QList<CControlUI*> result;
    QWidget* host = itemHost();
    // Layout entries that are not controls, such as stretches and spacers, are skipped.
    if (QLayout* layout = host->layout()) {
        for (int i = 0; i < layout->count(); ++i) {
            if (auto* control = dynamic_cast<CControlUI*>(layout->itemAt(i)->widget()))
                result.append(control);
        }
    }
    // Direct children outside the layout (the floating ones) come after the laid-out items. The
    // contains check keeps laid-out children from being listed twice.
    for (QWidget* child : host->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        auto* control = dynamic_cast<CControlUI*>(child);
        if (control && !result.contains(control))
            result.append(control);
    }
    return result;
}

// Containers from a skin may have no layout (items then stack vertically) or
// a grid (items fill its next cell; the index does not apply).
void CContainerUI::insertIntoLayout(QWidget* child, int index)
{
    QWidget* host = itemHost();
    if (!host->layout()) {
        auto* box = new QVBoxLayout(host);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
    }
    auto* box = qobject_cast<QBoxLayout*>(host->layout());
    if (!box) {
        host->layout()->addWidget(child);
        return;
    }
    const int count = box->count();
    // Out-of-range or negative indexes append. For example, with three entries whose last is a
    // stretch, index -1 gives position 3, which the next step moves to 2, ahead of the stretch.
    int position = index < 0 || index > count ? count : index;
    // Keep a trailing stretch (lists) behind every item.
    if (position == count && count > 0 && box->itemAt(count - 1)->spacerItem())
        position = count - 1;
    box->insertWidget(position, child);
}
