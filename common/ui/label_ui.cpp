/*
 * A label starts as plain text, so markup shows as typed.
 */
#include "label_ui.h"

CLabelUI::CLabelUI(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}
