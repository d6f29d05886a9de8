/*
 * Reports each change of the chosen item to the window's manager as "itemselect" with the new
 * index.
 */
#include "combo_ui.h"

CComboUI::CComboUI(QWidget* parent) : QComboBox(parent)
{
    // Qt emits this only when the index actually changes. Adding the first item to an empty list
    // moves the index from -1 to 0 and sends it too.
    connect(this, &QComboBox::currentIndexChanged, this,
            [this](int index) { notify(QStringLiteral("itemselect"), index); });
}

bool CComboUI::SelectItem(int index)
{
    // An index outside the items is refused, and the selection stays as it was.
    if (index < 0 || index >= count())
        return false;
    setCurrentIndex(index);
    return true;
}
