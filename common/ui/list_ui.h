#pragma once

#include "container_ui.h"

#include <QPointer>

class CListContainerElementUI;
class QScrollArea;

// A scrolling list of rows. Selecting another row (by a click or SelectItem)
// sends "itemselect" from the list with the row's index; a clicked row then
// sends "itemclick", a double-clicked one "itemactivate".
class CListUI : public CContainerUI
{
    Q_OBJECT

public:
    explicit CListUI(QWidget* parent = nullptr);

    int GetCurSel() const;
    bool SelectItem(int index);
    void EnsureVisible(int index);
    // Texts of the rows' labels read as HTML.
    void SetItemShowHtml(bool html);

protected:
    QWidget* itemHost() override { return m_content; }
    void itemAdded(CControlUI* item) override;
    bool applyAttribute(const QString& name, const QString& value) override;

private:
    friend class CListContainerElementUI;
    void rowPressed(CListContainerElementUI* row);

    QScrollArea* m_scrollArea;
    QWidget* m_content;
    QPointer<QWidget> m_selected;
    bool m_itemShowHtml = false;
};
