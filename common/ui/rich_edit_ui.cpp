#include "rich_edit_ui.h"

#include "ui_thread.h"

#include <QScrollBar>
#include <QTextCursor>

CRichEditUI::CRichEditUI(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setAcceptRichText(false);
    // Nobody edits the pane: an undo history would only grow with each text.
    setUndoRedoEnabled(false);
}

void CRichEditUI::AppendText(const QString& text)
{
    runOnThreadOf(this, [this, text] {
        QTextCursor cursor(document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
    });
}

void CRichEditUI::EndDown()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
