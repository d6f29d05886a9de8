#pragma once

#include "call_record_file.h"
#include "control_ui.h"
#include "gui_test_kit.h"
#include "kvui.h"
#include "list_ui.h"
#include "settings.h"
#include "sign.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

// What the main-window tests of calls and records share: the main window as
// the login window leaves it, the record file and clicks inside list rows.
namespace session {

inline KVUI& openMainWindow(const QString& phone, const QString& uid,
                            const QString& password = QStringLiteral("123456"))
{
    mainWindow = new KVUI;
    AccountRecord& account = mainWindow->accountRecord();
    account.phone = phone;
    account.uid = uid;
    account.password = password;
    account.sign = makeSign(uid + account.salt);
    EXPECT_TRUE(mainWindow->Create(nullptr, QStringLiteral("Kelvox网络电话"), 0, 0, 300, 550));
    EXPECT_TRUE(gui::showAndWait(*mainWindow));
    return *mainWindow;
}

// The record file of a subscriber, before or after its window exists.
inline CallRecordFile recordFile(const QString& phone)
{
    QDir().mkpath(dataFolderName());
    return CallRecordFile(QStringLiteral("%1/calledLog%2.called").arg(dataFolderName(), phone));
}

inline CallRecord record(const QString& phone, int index, const QString& calledType,
                         const QString& state, const QString& name = QString())
{
    return CallRecord{
        name,
        phone,
        QStringLiteral("2026-12-12 10:00:%1").arg(index % 60, 2, 10, QLatin1Char('0')),
        QStringLiteral("%1秒").arg(index),
        calledType,
        state,
        index};
}

inline CListUI* recordList(KVUI& window)
{
    return gui::control<CListUI>(window, QStringLiteral("calledListUI"));
}

// The texts of the list's rows: node rows as shown, record rows as their
// record's index.
inline QStringList rowTexts(KVUI& window)
{
    QStringList texts;
    CListUI* list = recordList(window);
    for (int row = 0; row < list->GetCount(); ++row) {
        CControlUI* item = list->GetItemAt(row);
        CControlUI* node =
            window.paintManager().FindSubControlByName(item, QStringLiteral("calledPhone_node"));
        texts.append(node ? node->GetText() : QLatin1Char('#') + item->GetUserData());
    }
    return texts;
}

// Opens every closed group of the list, as the user does by clicking its node.
inline void openEveryNode(KVUI& window)
{
    CListUI* list = recordList(window);
    for (int row = 0; row < list->GetCount(); ++row) {
        CControlUI* item = list->GetItemAt(row);
        if (item->GetName() == QLatin1String("calledList_node") &&
            item->GetUserData() == QLatin1String("open")) {
            gui::clickRow(list, row);
        }
    }
}

// The row of the list that shows the record with this index.
inline int rowOfRecord(KVUI& window, int index)
{
    CListUI* list = recordList(window);
    for (int row = 0; row < list->GetCount(); ++row) {
        CControlUI* item = list->GetItemAt(row);
        if (item->GetName() == QLatin1String("CListContainerElementUI") &&
            item->GetUserData() == QString::number(index)) {
            return row;
        }
    }
    return -1;
}

// Clicks a button inside a row of the record list, as the user does.
inline void clickInRow(KVUI& window, int row, const QString& button)
{
    CControlUI* item = recordList(window)->GetItemAt(row);
    ASSERT_NE(item, nullptr);
    CControlUI* control = window.paintManager().FindSubControlByName(item, button);
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(control->IsVisible());
    QTest::mouseClick(control->widget(), Qt::LeftButton);
}

} // namespace session
