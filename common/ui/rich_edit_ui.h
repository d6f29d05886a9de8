#pragma once

#include "control_ui.h"

#include <QTextEdit>

// A read-only pane of plain text that grows by appending.
class CRichEditUI : public QTextEdit, public CControlUI
{
    Q_OBJECT

public:
    explicit CRichEditUI(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }

    // Appends the text as it is (a "\n" in it starts a new line).
    void AppendText(const QString& text);
    // Lines of text; an empty pane holds one.
    int GetLineCount() const { return document()->blockCount(); }
    // Scrolls to the last line.
    void EndDown();

protected:
    QString textNow() const override { return toPlainText(); }
    void setTextNow(const QString& text) override { setPlainText(text); }
};
