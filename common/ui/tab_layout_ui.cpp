/*
 * Checks page indexes and null pages before passing them to QStackedWidget, reporting a rejection
 * as false.
 */
#include "tab_layout_ui.h"

bool CTabLayoutUI::SelectItem(int index)
{
    if (index < 0 || index >= count())
        return false;
    setCurrentIndex(index);
    return true;
}

bool CTabLayoutUI::Add(CControlUI* page)
{
    if (!page)
        return false;
    addWidget(page->widget());
    return true;
}
