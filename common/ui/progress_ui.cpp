/*
 * Lets any thread set the value; the bar's own thread applies it.
 */
#include "progress_ui.h"

#include "ui_thread.h"

void CProgressUI::SetValue(int value)
{
    runOnThreadOf(this, [this, value] { setValue(value); });
}
