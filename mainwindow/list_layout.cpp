/*
 * Builds a list from the ListLayout.xml skin and sets each attribute in turn; null when the
 * created control is not a list.
 */
#include "list_layout.h"

#include "dialog_builder.h"
#include "list_ui.h"

CListUI* buildList(const QList<std::pair<QString, QString>>& attributes)
{
    auto* list = dynamic_cast<CListUI*>(CDialogBuilder().Create(QStringLiteral("ListLayout.xml")));
    if (!list)
        return nullptr;
    for (const auto& [name, value] : attributes)
        list->SetAttribute(name, value);
    return list;
}
