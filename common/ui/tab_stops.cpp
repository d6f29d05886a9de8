#include "tab_stops.h"

#include <QGridLayout>
#include <QLayout>
#include <QWidget>
#include <algorithm>

namespace {

// A grid's items by row, then by column, whatever order they were added in.
QList<int> itemOrder(QLayout* layout)
{
    QList<int> order;
    for (int index = 0; index < layout->count(); ++index)
        order << index;
    if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
        const auto cell = [grid](int index) {
            int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
            grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
            return std::pair(row, column);
        };
        std::stable_sort(order.begin(), order.end(),
                         [&](int left, int right) { return cell(left) < cell(right); });
    }
    return order;
}

void appendLayoutWidgets(QLayout* layout, QList<QWidget*>& widgets)
{
    for (int index : itemOrder(layout)) {
        QLayoutItem* item = layout->itemAt(index);
        if (item->widget())
            widgets << item->widget();
        else if (item->layout())
            appendLayoutWidgets(item->layout(), widgets);
    }
}

// Children placed by the layout first, in its order; the others (floating
// ones, the inside of a scroll area) after them, in the order they were made.
QList<QWidget*> childrenInLayoutOrder(QWidget* parent)
{
    QList<QWidget*> ordered;
    if (QLayout* layout = parent->layout())
        appendLayoutWidgets(layout, ordered);
    for (QObject* child : parent->children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget && !widget->isWindow() && !ordered.contains(widget))
            ordered << widget;
    }
    return ordered;
}

void collectTabStops(QWidget* widget, QList<QWidget*>& stops)
{
    for (QWidget* child : childrenInLayoutOrder(widget)) {
        if (!child->isVisible() || !child->isEnabled())
            continue;
        if (child->focusPolicy() & Qt::TabFocus) {
            stops << child;
            if (child->focusProxy())
                continue;
        }
        collectTabStops(child, stops);
    }
}

} // namespace

QList<QWidget*> tabStopsInLayoutOrder(QWidget* window)
{
    QList<QWidget*> stops;
    collectTabStops(window, stops);
    return stops;
}
