#include "edit_ui.h"

#include <QKeyEvent>

CEditUI::CEditUI(QWidget* parent) : QLineEdit(parent) {}

void CEditUI::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        notify(QStringLiteral("return"));
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void CEditUI::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Focus coming back after a popup or a message box is no new focus.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        notify(QStringLiteral("setfocus"));
}
