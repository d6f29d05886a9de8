/*
 * Tests the window layer against the test skin: controls found by name and kind, separate lookup
 * per window, option groups, timers, the order and senders of notifications, keyboard and
 * accessibility activation, list rows, tabs, geometry and attributes, updates from worker threads,
 * message boxes, and the application's button texts and fonts. The WindowLayerTest fixture creates
 * and shows one TestWindow before each test and closes it after, and its log, attached before
 * Create, records every notification the window sends. Tests act through the gui helpers and then
 * compare the log, control state or widget geometry.
 */
#include "background_work.h"
#include "button_ui.h"
#include "check_box_ui.h"
#include "combo_ui.h"
#include "dialog_builder.h"
#include "edit_ui.h"
#include "gui_test_kit.h"
#include "label_ui.h"
#include "list_container_element_ui.h"
#include "list_ui.h"
#include "message_box.h"
#include "option_ui.h"
#include "page_keys.h"
#include "progress_ui.h"
#include "rich_edit_ui.h"
#include "tab_layout_ui.h"
#include "test_window.h"
#include "text_ui.h"
#include "web_browser_ui.h"

#include <QAccessible>
#include <QApplication>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

using gui::NotificationLog;

class WindowLayerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Zero width and height leave the size to the skin, which gives 300x550, as the first test
        // checks.
        ASSERT_TRUE(window.Create(nullptr, QStringLiteral("测试"), 0, 0, 0, 0));
        // An ASSERT in SetUp stops the test body from running when the window cannot be shown.
        ASSERT_TRUE(gui::showAndWait(window));
    }
    void TearDown() override { window.Close(); }

    // A list row as the windows build them: an element holding a skin part.
    CListContainerElementUI* makeRow(const QString& name, const QString& phone)
    {
        // Each row is its own element, holding one copy of the test_row.xml skin part.
        auto* row = new CListContainerElementUI;
        // Every row shares this name, so row notifications arrive with sender clistElmentCon.
        row->SetName(QStringLiteral("clistElmentCon"));
        row->SetFixedHeight(30);
        CControlUI* content = CDialogBuilder().Create(QStringLiteral("test_row.xml"));
        // EXPECT rather than ASSERT because gtest's ASSERT cannot be used in a function that
        // returns a value.
        EXPECT_NE(content, nullptr);
        row->Add(content);
        // FindSubControlByName searches only inside this row, so each row's copy of user_text gets
        // its own text.
        window.paintManager().FindSubControlByName(row, QStringLiteral("user_text"))->SetText(name);
        window.paintManager()
            .FindSubControlByName(row, QStringLiteral("phoneText_Number"))
            ->SetText(phone);
        return row;
    }

    // gui::control casts to CListUI and fails the test when Maillist is missing.
    CListUI* list() { return gui::control<CListUI>(window, QStringLiteral("Maillist")); }

    TestWindow window;
    // Declared after window so it is built on an existing window, and before SetUp runs, so
    // notifications from Create on are logged.
    NotificationLog log{window};
};

TEST_F(WindowLayerTest, SkinGivesEveryControlKindByName)
{
    // FindControl directly, not gui::control, because the missing name below must give null
    // without failing the test.
    auto kindOf = [&](const char* name) { return window.paintManager().FindControl(name); };
    EXPECT_NE(dynamic_cast<CLabelUI*>(kindOf("mainTitle")), nullptr);
    EXPECT_NE(dynamic_cast<CTextUI*>(kindOf("status")), nullptr);
    EXPECT_NE(dynamic_cast<CButtonUI*>(kindOf("login_btn")), nullptr);
    EXPECT_NE(dynamic_cast<COptionUI*>(kindOf("opt_a")), nullptr);
    EXPECT_NE(dynamic_cast<CCheckBoxUI*>(kindOf("check_pwd")), nullptr);
    EXPECT_NE(dynamic_cast<CEditUI*>(kindOf("user")), nullptr);
    EXPECT_NE(dynamic_cast<CComboUI*>(kindOf("sortCombo")), nullptr);
    EXPECT_NE(dynamic_cast<CTabLayoutUI*>(kindOf("tabs")), nullptr);
    EXPECT_NE(dynamic_cast<CListUI*>(kindOf("Maillist")), nullptr);
    EXPECT_NE(dynamic_cast<CRichEditUI*>(kindOf("chatContent")), nullptr);
    EXPECT_NE(dynamic_cast<CProgressUI*>(kindOf("download_progress")), nullptr);
    EXPECT_NE(dynamic_cast<CWebBrowserUI*>(kindOf("webs")), nullptr);
    EXPECT_NE(dynamic_cast<CContainerUI*>(kindOf("letters")), nullptr);
    EXPECT_EQ(kindOf("no_such_control"), nullptr);
    EXPECT_EQ(window.size(), QSize(300, 550));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("测试"));

    CControlUI* letters = kindOf("letters");
    // The search stays inside letters: opt_b is found there, user is not.
    EXPECT_EQ(window.paintManager().FindSubControlByName(letters, "opt_b"), kindOf("opt_b"));
    EXPECT_EQ(window.paintManager().FindSubControlByName(letters, "user"), nullptr);
    EXPECT_EQ(kindOf("opt_b")->GetParent(), letters);
    EXPECT_TRUE(static_cast<CEditUI*>(kindOf("password"))->IsPasswordMode());
}

TEST_F(WindowLayerTest, OwnedWindowsKeepTheirControlsApart)
{
    TestWindow menu;
    // Created with window as its owner, from the same skin, so both windows have controls of the
    // same names.
    ASSERT_TRUE(menu.Create(&window, QStringLiteral("设置菜单"), 0, 0, 300, 550));
    ASSERT_TRUE(gui::showAndWait(menu));
    NotificationLog menuLog(menu);
    CPaintManagerUI& manager = window.paintManager();
    // The same name gives each window's own control.
    EXPECT_EQ(manager.FindControl("user")->widget()->window(), &window);
    EXPECT_EQ(menu.paintManager().FindControl("user")->widget()->window(), &menu);
    EXPECT_EQ(manager.GetOptionGroup("letters").size(), 2);

    // Each click is logged only by the window that owns the control.
    gui::click(menu, "opt_a");
    gui::click(window, "opt_b");
    EXPECT_TRUE(menu.paintManager().FindControl<COptionUI>("opt_a")->IsSelected());
    EXPECT_EQ(menuLog.count("click", "opt_a"), 1);
    EXPECT_EQ(log.count("click", "opt_a"), 0);

    // Timer id 7 every 10 ms on the menu's copy of user.
    menu.paintManager().SetTimer(menu.paintManager().FindControl("user"), 7, 10);
    // KillAllTimers on the owner leaves the menu's timer running, so the menu log still gets two
    // ticks.
    manager.KillAllTimers(); // the owner's timers only
    EXPECT_TRUE(menuLog.waitFor("timer", "user", 2));

    window.Close(); // owned windows close with their owner
    EXPECT_FALSE(menu.isVisible());
}

TEST_F(WindowLayerTest, MissingSkinFailsCreate)
{
    TestWindow broken(QStringLiteral("no_such_skin.xml"));
    // Create fails for a skin file that does not exist, and the builder returns null for it.
    EXPECT_FALSE(broken.Create(nullptr, QStringLiteral("x"), 0, 0, 300, 550));
    EXPECT_EQ(CDialogBuilder().Create(QStringLiteral("no_such_skin.xml")), nullptr);
}

TEST_F(WindowLayerTest, NotificationsArriveWithTheirSender)
{
    gui::click(window, "login_btn");
    gui::click(window, "opt_a");
    gui::typeText(window, "user", QStringLiteral("13800000001"));
    gui::pressKey(window, "user", Qt::Key_Return);
    gui::selectComboItem(window, "sortCombo", QStringLiteral("未接记录"));
    gui::click(window, "password");

    QStringList seen;
    for (const auto& entry : log.entries()) {
        // Each logged name matches the control's current name, because no control is renamed here.
        EXPECT_EQ(entry.control ? entry.control->GetName() : QString(), entry.sender);
        seen << entry.type + '/' + entry.sender;
    }
    // Clicking opt_a gives both click and selectchanged; clicking an edit gives only setfocus.
    EXPECT_EQ(seen,
              (QStringList{"click/login_btn", "click/opt_a", "selectchanged/opt_a", "setfocus/user",
                           "return/user", "itemselect/sortCombo", "setfocus/password"}));
    // Entry 5 is the itemselect, whose index is the chosen item's position in sortCombo.
    EXPECT_EQ(log.entries()[5].index, 3);
    EXPECT_EQ(gui::control(window, "sortCombo")->GetText(), QStringLiteral("未接记录"));
    // Enter in an edit is its "return" and never reaches the window's key hook.
    EXPECT_TRUE(window.keys.isEmpty());
}

TEST_F(WindowLayerTest, KeysNoControlTakesReachTheKeyHook)
{
    // Keys a button does not use reach the window's OnKeyDown.
    gui::pressKey(window, "login_btn", Qt::Key_7);
    // With KeypadModifier the key is still Key_7 in the hook.
    gui::pressKey(window, "login_btn", Qt::Key_7, Qt::KeypadModifier);
    // In the edit the key becomes text and does not reach the hook, so keys holds two entries.
    gui::pressKey(window, "user", Qt::Key_7);
    EXPECT_EQ(window.keys, (QList<int>{Qt::Key_7, Qt::Key_7}));
    EXPECT_EQ(gui::control(window, "user")->GetText(), QStringLiteral("7"));
}

TEST_F(WindowLayerTest, TypingChineseCommitsLikeAnInputMethod)
{
    gui::typeText(window, "user", QStringLiteral("张三"));
    // The second commit goes after the first text rather than replacing it.
    gui::typeText(window, "user", QStringLiteral("丰"));
    EXPECT_EQ(gui::control(window, "user")->GetText(), QStringLiteral("张三丰"));
}

TEST_F(WindowLayerTest, TimersTickWithTheirIdUntilKilled)
{
    CPaintManagerUI& manager = window.paintManager();
    CControlUI* user = gui::control(window, "user");
    CControlUI* status = gui::control(window, "status");
    // Two ids on the same control tick separately; the log tells them apart by timerId.
    manager.SetTimer(user, 1124, 10);
    manager.SetTimer(user, 2027, 10);
    manager.SetTimer(status, 1032, 10);
    // Waits for at least six user ticks so both ids have had time to show up.
    ASSERT_TRUE(log.waitFor("timer", "user", 6));
    ASSERT_TRUE(log.waitFor("timer", "status", 2));

    QSet<int> userIds;
    for (const auto& entry : log.entries()) {
        if (entry.sender == "user")
            userIds.insert(entry.timerId);
        if (entry.sender == "status") {
            EXPECT_EQ(entry.timerId, 1032);
        }
    }
    EXPECT_EQ(userIds, (QSet<int>{1124, 2027}));

    // Killing by id stops only 1124; 2027 keeps ticking.
    manager.KillTimer(user, 1124);
    // Ticks already queued before the kill may still arrive; waiting 30 ms and then clearing keeps
    // them out of the check.
    QTest::qWait(30);
    log.clear();
    ASSERT_TRUE(log.waitFor("timer", "user", 3));
    for (const auto& entry : log.entries()) {
        EXPECT_NE(entry.timerId, 1124);
    }

    // KillTimer without an id stops every timer of user; status's timer still runs until Close.
    manager.KillTimer(user);
    window.Close(); // closing stops the remaining timers too
    // Same pattern: let queued ticks arrive, clear, then expect silence for 60 ms.
    QTest::qWait(30);
    log.clear();
    QTest::qWait(60);
    EXPECT_TRUE(log.entries().isEmpty());
}

TEST_F(WindowLayerTest, OptionGroupsStayExclusive)
{
    CPaintManagerUI& manager = window.paintManager();
    auto* a = gui::control<COptionUI>(window, "opt_a");
    auto* b = gui::control<COptionUI>(window, "opt_b");
    // The group lists its options in skin order.
    EXPECT_EQ(manager.GetOptionGroup("letters"), (QList<COptionUI*>{a, b}));

    gui::click(window, "opt_a");
    gui::click(window, "opt_b");
    EXPECT_FALSE(a->IsSelected());
    EXPECT_TRUE(b->IsSelected());
    // Clicking the selected option of a group does not deselect it, so opt_b logs only one
    // selectchanged.
    gui::click(window, "opt_b"); // a grouped option stays selected
    EXPECT_TRUE(b->IsSelected());
    EXPECT_EQ(log.count("selectchanged", "opt_b"), 1);

    // Options made in code join their group, and leave it when removed.
    auto* letters = gui::control<CContainerUI>(window, "letters");
    auto* line = new COptionUI;
    line->SetName("3");
    // Setting the group attribute puts the new option in letters, so selecting it clears opt_b.
    line->SetAttribute("group", "letters");
    line->SetFixedWidth(40);
    letters->Add(line);
    line->Selected(true);
    EXPECT_FALSE(b->IsSelected());
    EXPECT_EQ(manager.GetOptionGroup("letters").size(), 3);
    // Removing the option takes it out of the group list.
    letters->Remove(line);
    EXPECT_EQ(manager.GetOptionGroup("letters"), (QList<COptionUI*>{a, b}));
    // Runs pending deferred deletions now, before the rest of the test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Without a group an option toggles and reports both ways.
    gui::click(window, "solo");
    // The second click turns solo off again; each toggle logs a selectchanged.
    gui::click(window, "solo");
    EXPECT_FALSE(gui::control<COptionUI>(window, "solo")->IsSelected());
    EXPECT_EQ(log.count("selectchanged", "solo"), 2);
}

TEST_F(WindowLayerTest, CheckBoxReportsItsState)
{
    auto* check = gui::control<CCheckBoxUI>(window, "check_pwd");
    gui::click(window, "check_pwd");
    EXPECT_TRUE(check->GetCheck());
    // Changing the state in code logs selectchanged but no click: one click and two selectchanged
    // in all.
    check->SetCheck(false);
    EXPECT_FALSE(check->GetCheck());
    EXPECT_EQ(log.count("click", "check_pwd"), 1);
    EXPECT_EQ(log.count("selectchanged", "check_pwd"), 2);
}

// However a user activates a control (mouse, Space, a screen reader's press or
// toggle), the control ends in the state a click gives and the window hears
// what a click sends.
TEST_F(WindowLayerTest, EveryWayOfActivatingActsAsTheClick)
{
    // Builds an activation that asks the control's accessibility interface to run the named
    // action; the ASSERTs return only from that lambda.
    const auto accessibleAction = [](const QString& action) {
        return [action](CControlUI* control) {
            QAccessibleInterface* accessible =
                QAccessible::queryAccessibleInterface(control->widget());
            ASSERT_NE(accessible, nullptr);
            ASSERT_NE(accessible->actionInterface(), nullptr);
            accessible->actionInterface()->doAction(action);
        };
    };
    // Four ways of activating: the mouse helper, Space on the focused widget, and the
    // accessibility press and toggle actions.
    const std::pair<const char*, std::function<void(CControlUI*)>> activations[] = {
        {"mouse", [&](CControlUI* control) { gui::click(window, control->GetName()); }},
        {"Space",
         [](CControlUI* control) {
             control->widget()->setFocus();
             QTest::keyClick(control->widget(), Qt::Key_Space);
         }},
        {"press action", accessibleAction(QAccessibleActionInterface::pressAction())},
        {"toggle action", accessibleAction(QAccessibleActionInterface::toggleAction())},
    };
    struct Case
    {
        const char* control;
        QStringList heard;
        bool selectedAfter;
    };
    // opt_b is already selected in its group when activated, so it gives a click but no
    // selectchanged.
    const Case cases[] = {
        {"opt_a", {"click/opt_a", "selectchanged/opt_a"}, true},
        {"opt_b", {"click/opt_b"}, true}, // the selected option of its group
        {"solo", {"click/solo", "selectchanged/solo"}, true},
        {"check_pwd", {"click/check_pwd", "selectchanged/check_pwd"}, true},
    };
    auto* optionB = gui::control<COptionUI>(window, "opt_b");
    for (const auto& [how, activate] : activations) {
        for (const Case& test : cases) {
            // Before each case: opt_b selected, solo and check_pwd off, then the log is cleared so
            // only this activation's notifications count.
            optionB->Selected(true, false);
            gui::control<COptionUI>(window, "solo")->Selected(false, false);
            gui::control<CCheckBoxUI>(window, "check_pwd")->SetCheck(false);
            log.clear();
            CControlUI* control = gui::control(window, test.control);
            activate(control);
            // A press is an animated click: it lands a moment later.
            EXPECT_TRUE(gui::waitUntil([&] { return log.entries().size() >= test.heard.size(); }))
                << how << " " << test.control;
            // The extra 20 ms lets any notifications beyond the expected ones arrive, so the exact
            // comparison sees them.
            QTest::qWait(20);
            QStringList heard;
            for (const auto& entry : log.entries())
                heard << entry.type + '/' + entry.sender;
            EXPECT_EQ(heard, test.heard) << how << " " << test.control;
            const auto* button = qobject_cast<QAbstractButton*>(control->widget());
            EXPECT_EQ(button->isChecked(), test.selectedAfter) << how << " " << test.control;
            // For the grouped options, opt_b stays selected only when it was the one activated.
            if (QLatin1String(test.control).startsWith(QLatin1String("opt_"))) {
                EXPECT_EQ(optionB->IsSelected(), test.control == std::string("opt_b")) << how;
            }
        }
    }
}

// Ctrl+Tab and Ctrl+PgDown go to the next option of the group, Ctrl+Shift+Tab
// and Ctrl+PgUp to the one before, round from the last to the first and back.
TEST_F(WindowLayerTest, PageKeysChooseTheNextOrPreviousOptionAsAClick)
{
    // PageKeys over the options named by tabheads in this window.
    new PageKeys(window, QStringLiteral("tabheads"));
    // Focus starts in an edit: the page keys work from there too.
    gui::control(window, "user")->SetFocus();
    // Traced from tab_heade1: Ctrl+Tab to 2, Ctrl+PgDown to 3, Ctrl+Tab wraps to 1,
    // Ctrl+Shift+Backtab wraps back to 3, Ctrl+PgUp to 2, and Key_Tab with Shift also steps back,
    // to 1.
    const std::pair<std::pair<int, Qt::KeyboardModifiers>, const char*> steps[] = {
        {{Qt::Key_Tab, Qt::ControlModifier}, "tab_heade2"},
        {{Qt::Key_PageDown, Qt::ControlModifier}, "tab_heade3"},
        {{Qt::Key_Tab, Qt::ControlModifier}, "tab_heade1"},
        {{Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier}, "tab_heade3"},
        {{Qt::Key_PageUp, Qt::ControlModifier}, "tab_heade2"},
        {{Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier}, "tab_heade1"},
    };
    for (const auto& [key, chosen] : steps) {
        log.clear();
        // Sent to whatever widget has focus, which moves to the chosen option after each step.
        QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key(key.first),
                            QString(), key.second);
        EXPECT_TRUE(gui::control<COptionUI>(window, chosen)->IsSelected()) << chosen;
        EXPECT_EQ(QApplication::focusWidget(), gui::control(window, chosen)->widget()) << chosen;
        // Each step logs exactly a click and a selectchanged for the chosen option.
        ASSERT_EQ(log.entries().size(), 2) << chosen;
        EXPECT_EQ(log.entries()[0].type + '/' + log.entries()[0].sender,
                  QLatin1String("click/") + chosen);
        EXPECT_EQ(log.entries()[1].type, QStringLiteral("selectchanged"));
    }
}

// Esc acts as the close button, wherever the focus is.
TEST_F(WindowLayerTest, EscapeActsAsTheCloseButton)
{
    // The focused control differs each time, but each Esc logs one click from closebtn.
    for (const char* focused : {"user", "login_btn", "sortCombo"}) {
        log.clear();
        gui::pressKey(window, focused, Qt::Key_Escape);
        EXPECT_EQ(log.count("click", "closebtn"), 1) << focused;
    }
    // Esc is taken before the window's key hook.
    EXPECT_TRUE(window.keys.isEmpty());
}

TEST_F(WindowLayerTest, ListRowsInsertAtTopAndReportClicks)
{
    // Maillist is on page 1 of tabs; it must be shown for the row clicks to reach it.
    gui::control<CTabLayoutUI>(window, "tabs")->SelectItem(1);
    CListUI* rows = list();
    // Each row goes in at index 0, so the order ends as 张, 王, 李.
    for (const char* name : {"李", "王", "张"})
        rows->AddAt(makeRow(QString::fromUtf8(name), "138"), 0);
    ASSERT_EQ(rows->GetCount(), 3);
    auto nameAt = [&](int index) {
        return window.paintManager()
            .FindSubControlByName(rows->GetItemAt(index), "user_text")
            ->GetText();
    };
    EXPECT_EQ(nameAt(0), QStringLiteral("张"));
    EXPECT_EQ(nameAt(2), QStringLiteral("李"));
    // No row is selected before the first click.
    EXPECT_EQ(rows->GetCurSel(), -1);

    gui::clickRow(rows, 1);
    EXPECT_EQ(rows->GetCurSel(), 1);
    EXPECT_TRUE(static_cast<CListContainerElementUI*>(rows->GetItemAt(1))->IsSelected());
    // The skin's style sheet highlights the selected row.
    auto backgroundOf = [&](int index) {
        // grab renders the row; pixel (1,1) is just inside its corner.
        return rows->GetItemAt(index)->widget()->grab().toImage().pixelColor(1, 1);
    };
    EXPECT_EQ(backgroundOf(1), QColor("#a0c0ff"));
    EXPECT_NE(backgroundOf(0), QColor("#a0c0ff"));
    // The list logs itemselect under its own name, Maillist, with the row index, before the row's
    // itemclick.
    ASSERT_EQ(log.count("itemselect", "Maillist"), 1);
    EXPECT_EQ(log.entries()[0].index, 1);
    EXPECT_EQ(log.entries()[1].type, QStringLiteral("itemclick"));
    EXPECT_EQ(log.entries()[1].control, rows->GetItemAt(1));

    // Clicking the selected row again logs another itemclick but no new itemselect.
    gui::clickRow(rows, 1); // clicked again: no new selection
    EXPECT_EQ(log.count("itemselect", "Maillist"), 1);
    EXPECT_EQ(log.count("itemclick", "clistElmentCon"), 2);

    gui::doubleClickRow(rows, 2);
    // A double click logs itemactivate with the row as control.
    EXPECT_EQ(log.count("itemactivate", "clistElmentCon"), 1);
    EXPECT_EQ(log.entries().last().control, rows->GetItemAt(2));

    // A button inside a row reports itself; its row is reachable upwards.
    CControlUI* chat = window.paintManager().FindSubControlByName(rows->GetItemAt(0), "chat_btn");
    // A button inside a row logs its own click, with the button as control.
    QTest::mouseClick(chat->widget(), Qt::LeftButton);
    EXPECT_EQ(log.entries().last().control, chat);
    // The button's parent is the skin part and its grandparent the row.
    EXPECT_EQ(chat->GetParent()->GetParent(), rows->GetItemAt(0));

    static_cast<CListContainerElementUI*>(rows->GetItemAt(0))->Expand(true);
    EXPECT_EQ(log.count("itemexpand", "clistElmentCon"), 1);

    // Removing a row above the selection keeps the selected row selected.
    rows->RemoveAt(0);
    EXPECT_EQ(rows->GetCount(), 2);
    // The selection moves from index 1 to 0, following the 王 row.
    EXPECT_EQ(rows->GetCurSel(), 0);
    EXPECT_EQ(nameAt(0), QStringLiteral("王"));
    rows->RemoveAll();
    EXPECT_EQ(rows->GetCount(), 0);
    // Removing every row clears the selection, and selecting in an empty list fails.
    EXPECT_EQ(rows->GetCurSel(), -1);
    EXPECT_FALSE(rows->SelectItem(0));
}

// From the keyboard a row is reached with Tab and the arrows; Space acts as a
// click on it and Enter as a double click.
TEST_F(WindowLayerTest, ListRowsAnswerTheKeyboardAsTheMouse)
{
    gui::control<CTabLayoutUI>(window, "tabs")->SelectItem(1);
    CListUI* rows = list();
    for (const char* name : {"李", "王", "张"})
        rows->AddAt(makeRow(QString::fromUtf8(name), "138"), 0);
    QWidget* top = rows->GetItemAt(0)->widget();
    // Tab focus on the top row, as a user reaches the list with Tab.
    top->setFocus(Qt::TabFocusReason);
    QTest::keyClick(top, Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), rows->GetItemAt(2)->widget());
    // Down on the last row leaves focus there, so the following Up lands on row 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down); // the last row stays
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), rows->GetItemAt(1)->widget());

    log.clear();
    // Space selects and clicks the focused row; Enter then activates it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(rows->GetCurSel(), 1);
    QStringList heard;
    for (const auto& entry : log.entries())
        heard << entry.type + '/' + entry.sender;
    EXPECT_EQ(heard, (QStringList{"itemselect/Maillist", "itemclick/clistElmentCon",
                                  "itemactivate/clistElmentCon"}));
    EXPECT_EQ(log.entries().last().control, rows->GetItemAt(1));
}

TEST_F(WindowLayerTest, TabsSwitchPages)
{
    auto* tabs = gui::control<CTabLayoutUI>(window, "tabs");
    EXPECT_EQ(tabs->GetCurSel(), 0);
    EXPECT_TRUE(tabs->SelectItem(1));
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_TRUE(gui::control(window, "Maillist")->widget()->isVisible());
    EXPECT_FALSE(gui::control(window, "user")->widget()->isVisible());
    // An index with no page fails and leaves the current page as it was.
    EXPECT_FALSE(tabs->SelectItem(3));
    EXPECT_EQ(tabs->GetCurSel(), 1);
}

TEST_F(WindowLayerTest, PosMapsToTheGeometryItNames)
{
    // Floating: exactly left,top,right,bottom inside the parent.
    EXPECT_EQ(gui::control(window, "floater")->widget()->geometry(), QRect(100, 10, 60, 20));
    // pos is left, top, right, bottom: 104,12 to 154,30 gives a 50x18 rectangle; the leading space
    // is accepted.
    CControlUI* floater = gui::control(window, "floater");
    floater->SetAttribute("pos", " 104, 12, 154, 30");
    EXPECT_EQ(floater->widget()->geometry(), QRect(104, 12, 50, 18));

    // Placed by a layout: the width and height it names.
    CControlUI* button = gui::control(window, "login_btn");
    button->SetAttribute("pos", "0,0,120,40");
    // Lets the layout apply the new size before it is read.
    QTest::qWait(0);
    EXPECT_EQ(button->widget()->size(), QSize(120, 40));

    // Made floating in code: it leaves the layout and takes its rectangle.
    CControlUI* status = gui::control(window, "status");
    // float must come first, so the pos that follows places the control directly: 2,3 to 52,23 is
    // 50x20.
    status->SetAttribute("float", "true");
    status->SetAttribute("pos", "2,3,52,23");
    EXPECT_EQ(status->widget()->geometry(), QRect(2, 3, 50, 20));
    // A floating control is taken out of its parent's layout.
    EXPECT_LT(status->widget()->parentWidget()->layout()->indexOf(status->widget()), 0);
}

TEST_F(WindowLayerTest, AttributesChangeWhatIsShown)
{
    CControlUI* status = gui::control(window, "status");
    // Colour is #AARRGGBB: ff alpha, then 009999.
    status->SetAttribute("textcolor", "#ff009999");
    // Polishing applies the style sheet to the palette before it is read.
    status->widget()->ensurePolished();
    EXPECT_EQ(status->widget()->palette().color(QPalette::WindowText), QColor("#009999"));

    // Font steps of the type scale: the skin gives the title step 5.
    QWidget* title = gui::control(window, "mainTitle")->widget();
    // The style sheet is printed on failure to show which font rule applied.
    EXPECT_EQ(QFontInfo(title->font()).pixelSize(), 22) << title->styleSheet().toStdString();
    // Step 1 of the scale is 12 px and bold.
    status->SetFont(1);
    EXPECT_EQ(status->widget()->font().pixelSize(), 12);
    EXPECT_TRUE(status->widget()->font().bold());

    CControlUI* ad = gui::control(window, "ad");
    // Image names are written into the style sheet with the skin folder in front, while GetBkImage
    // keeps the name as given.
    EXPECT_TRUE(ad->widget()->styleSheet().contains(KV_TEST_SKINS "/ad.png"));
    ad->SetBkImage("tree_open.png");
    EXPECT_TRUE(ad->widget()->styleSheet().contains(KV_TEST_SKINS "/tree_open.png"));
    EXPECT_EQ(ad->GetBkImage(), QStringLiteral("tree_open.png"));

    // Renaming through the attribute updates lookup by name.
    status->SetAttribute("name", "renamed");
    EXPECT_EQ(window.paintManager().FindControl("renamed"), status);
    status->SetAttribute("visible", "false");
    EXPECT_FALSE(status->IsVisible());

    auto* letters = gui::control(window, "letters");
    // inset maps to the layout margins in left, top, right, bottom order.
    letters->SetAttribute("inset", "1,2,3,4");
    EXPECT_EQ(letters->widget()->layout()->contentsMargins(), QMargins(1, 2, 3, 4));

    CControlUI* user = gui::control(window, "user");
    user->SetUserData("6");
    user->SetTag(42);
    user->SetToolTip(QStringLiteral("号码"));
    EXPECT_EQ(user->GetUserData(), QStringLiteral("6"));
    // The tag reads back unsigned.
    EXPECT_EQ(user->GetTag(), 42u);
    EXPECT_EQ(user->GetToolTip(), QStringLiteral("号码"));
}

TEST_F(WindowLayerTest, RichEditAppendsAndCountsLines)
{
    auto* pane = gui::control<CRichEditUI>(window, "chatContent");
    // An empty pane counts one line.
    EXPECT_EQ(pane->GetLineCount(), 1);
    pane->AppendText(QStringLiteral("我   2013-05-07 09:03:01\n你好"));
    pane->AppendText(QStringLiteral("\n再见"));
    // The first append gives two lines and the second, starting with a newline, a third; texts
    // join with nothing added between them.
    EXPECT_EQ(pane->GetLineCount(), 3);
    EXPECT_EQ(pane->GetText(), QStringLiteral("我   2013-05-07 09:03:01\n你好\n再见"));
    pane->EndDown();
}

TEST_F(WindowLayerTest, WorkersSetControlsThroughTheUiThread)
{
    CControlUI* status = gui::control(window, "status");
    CControlUI* button = gui::control(window, "login_btn");
    auto* progress = gui::control<CProgressUI>(window, "download_progress");
    // Setters are called on a worker thread; the changes take effect later on the UI thread.
    std::thread worker([&] {
        button->SetEnabled(false);
        status->SetText(QStringLiteral("正在下载 1/3"));
        status->SetText(QStringLiteral("正在下载 2/3"));
        progress->SetValue(66);
    });
    worker.join();
    // After join the worker is done, but its changes still wait in the UI event queue; waitForText
    // processes events until the last text, which wins, is shown.
    EXPECT_TRUE(gui::waitForText(window, "status", QStringLiteral("正在下载 2/3")));
    EXPECT_FALSE(button->IsEnabled());
    EXPECT_EQ(progress->GetValue(), 66);
}

TEST_F(WindowLayerTest, SystemCloseActsAsTheCloseButton)
{
    // QWidget::close skips Close: the window only logs a closebtn click and stays shown.
    window.QWidget::close();
    EXPECT_EQ(log.count("click", "closebtn"), 1);
    EXPECT_TRUE(window.isVisible());
    // Close(1) hides the window and keeps 1 as its close result.
    window.Close(1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.GetCloseResult(), 1);
}

TEST_F(WindowLayerTest, CaptionDragsTheWindow)
{
    auto drag = [](QWidget* grip) {
        QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseMove(grip, QPoint(45, 35));
        QTest::mouseRelease(grip, Qt::LeftButton, {}, QPoint(45, 35));
    };
    window.MoveWindow(100, 100);
    drag(gui::control(window, "mainTitle")->widget());
    // The drag moves 40 right and 30 down, from 100,100 to 140,130.
    EXPECT_EQ(window.pos(), QPoint(140, 130));
    // status lies outside the caption strip, so dragging it does not move the window.
    drag(gui::control(window, "status")->widget()); // below the caption strip
    EXPECT_EQ(window.pos(), QPoint(140, 130));
}

TEST_F(WindowLayerTest, SkinStyleSheetLoadsOnceWithSkinPaths)
{
    // The skin's image URLs are rewritten with the skin folder in front.
    EXPECT_TRUE(
        qApp->styleSheet().contains(QStringLiteral("url(\"" KV_TEST_SKINS "/selected.png\")")));
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("primary")));
}

// A worker's result reaches its receiver only while the receiver lives, and
// the program's end can wait until every worker has let go of what it held.
TEST(BackgroundWorkTest, ResultsReachLiveReceiversAndTheEndWaitsForEveryWorker)
{
    std::promise<void> gate;
    const std::shared_future<void> open = gate.get_future().share();
    // Each worker holds a copy of held, so use_count tells whether workers still hold it.
    const auto held = std::make_shared<int>(0);
    QObject receiver;
    auto* goneReceiver = new QObject;
    QStringList delivered;
    // Each call returns work that copies the gate and held, then blocks until the gate opens.
    const auto waitingWork = [&open, &held] {
        return [open, held] {
            open.wait();
            return *held;
        };
    };
    runInBackground(&receiver, waitingWork(), [&](int) { delivered << QStringLiteral("live"); });
    runInBackground(goneReceiver, waitingWork(), [&](int) { delivered << QStringLiteral("gone"); });
    // Deleted while its worker still waits, so its result must never be delivered.
    delete goneReceiver;

    // Both workers block on the gate, so waiting fails after 50 ms.
    EXPECT_FALSE(waitForBackgroundWork(std::chrono::milliseconds(50)));
    gate.set_value();
    ASSERT_TRUE(waitForBackgroundWork(std::chrono::seconds(10)));
    // Only the test's own copy of held is left once every worker is done.
    EXPECT_EQ(held.use_count(), 1);
    // Results are delivered through the event loop; only the living receiver gets one.
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, QStringList{QStringLiteral("live")});
}

TEST(MessageBoxTest, WorkerBoxesReachTheHookAndGetTheScriptedAnswer)
{
    TestWindow owner;
    ASSERT_TRUE(owner.Create(nullptr, "owner", 0, 0, 0, 0));
    gui::MessageBoxes boxes;
    // The first box, the worker's, gets Yes from the script.
    boxes.answerNext(MessageAnswer::Yes);
    MessageAnswer workerAnswer = MessageAnswer::Ok;
    std::thread worker([&] {
        workerAnswer = messageBox(&owner, QStringLiteral("有最新版本，是否升级!"),
                                  QStringLiteral("提示"), MessageButtons::YesNo);
    });
    // The worker blocks in messageBox until the hook answers, so wait for the box before joining.
    ASSERT_TRUE(boxes.waitFor(1));
    worker.join();
    EXPECT_EQ(workerAnswer, MessageAnswer::Yes);

    // showMessage asks with OK only and a default caption, as shown[1] checks.
    showMessage(nullptr, QStringLiteral("登录失败"));
    const MessageAnswer unscripted =
        messageBox(nullptr, QStringLiteral("确认要删除吗!"), QStringLiteral("Kelvox提示"),
                   MessageButtons::YesNo);
    // The script is used up, so a Yes/No question gets No.
    EXPECT_EQ(unscripted, MessageAnswer::No);

    const QList<MessageBoxRequest> shown = boxes.shown();
    ASSERT_EQ(shown.size(), 3);
    // Only the box asked from the worker thread is marked fromWorker.
    EXPECT_TRUE(shown[0].fromWorker);
    EXPECT_EQ(shown[0].owner, &owner);
    EXPECT_EQ(shown[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(shown[1].caption, QStringLiteral("提示"));
    EXPECT_EQ(shown[1].text, QStringLiteral("登录失败"));
    EXPECT_EQ(shown[1].owner, nullptr);
    EXPECT_EQ(shown[1].buttons, MessageButtons::Ok);
    EXPECT_FALSE(shown[1].fromWorker);
    EXPECT_EQ(shown[2].caption, QStringLiteral("Kelvox提示"));
}

TEST(MessageBoxTest, StandardButtonsReadChinese)
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel | QMessageBox::Yes |
                           QMessageBox::No);
    auto textOf = [&](QMessageBox::StandardButton which) {
        // Removes a mnemonic written as "(&X)" after the text, or a lone ampersand.
        return box.button(which)->text().remove(QRegularExpression("\\(&.\\)|&"));
    };
    EXPECT_EQ(textOf(QMessageBox::Ok), QStringLiteral("确定"));
    EXPECT_EQ(textOf(QMessageBox::Cancel), QStringLiteral("取消"));
    EXPECT_EQ(textOf(QMessageBox::Yes), QStringLiteral("是"));
    EXPECT_EQ(textOf(QMessageBox::No), QStringLiteral("否"));
}

TEST(FontTest, SimplifiedChineseFaceComesFirst)
{
    const QStringList families = QApplication::font().families();
    ASSERT_FALSE(families.isEmpty());
    // The first family of the application font must be the simplified-Chinese face.
    EXPECT_EQ(families.first(), QStringLiteral("Noto Sans CJK SC"));
    // The face really drawn for Chinese text is a simplified-Chinese one.
    QFontInfo info(QApplication::font());
    // QFontInfo gives the family actually resolved, which may differ from the one asked for.
    EXPECT_TRUE(info.family().contains("SC") || info.family().contains("WenQuanYi"))
        << info.family().toStdString();
}

} // namespace
