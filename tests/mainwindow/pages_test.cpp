// The main window's four pages as a keyboard or a screen reader reaches them,
// and the offers page with its web engine, against the local calling service.
#include "account_windows.h"
#include "gui_test_kit.h"
#include "kvui.h"
#include "list_ui.h"
#include "main_window_session.h"
#include "option_ui.h"
#include "tab_layout_ui.h"
#include "test_installation.h"
#include "web_browser_ui.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

namespace {

TestInstallation* installation = nullptr;

class PagesEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        installation = new TestInstallation(TestInstallation::fixtureServersConf());
    }
    void TearDown() override { delete installation; }
};

const auto* const environment = testing::AddGlobalTestEnvironment(new PagesEnvironment);

const char* const kTabs[] = {"tab_heade1", "tab_heade2", "tab_heade3", "tab_heade4"};

QByteArray procFile(int pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The parent's process id, from the field after the command's closing bracket.
int parentOf(int pid)
{
    const QByteArray stat = procFile(pid, "stat");
    return stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(1).toInt();
}

bool descendsFromThisProcess(int pid)
{
    for (int up = parentOf(pid); up > 1; up = parentOf(up)) {
        if (up == getpid())
            return true;
    }
    return false;
}

// The web engine's page processes of this program: started as such, or
// forked by the engine's zygote that serves pages (the other one serves
// the engine's own helpers), whose command line they keep.
bool isPageProcess(int pid)
{
    const QByteArray parent = procFile(parentOf(pid), "cmdline");
    return procFile(pid, "cmdline").contains("--type=renderer") ||
           (parent.contains("--type=zygote") && !parent.contains("--no-zygote-sandbox"));
}

QList<int> pageProcesses()
{
    QList<int> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        const int pid = entry.toInt();
        if (pid > 0 && isPageProcess(pid) && descendsFromThisProcess(pid))
            found << pid;
    }
    return found;
}

class PagesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        installation->clearSettings();
        connectAccountWindows();
        m_window = &session::openMainWindow("13800000001", "100001");
    }

    void TearDown() override { gui::deleteAllWindows(); }

    int page() { return gui::control<CTabLayoutUI>(*m_window, "tabs")->GetCurSel(); }

    // The tab heads that show as chosen.
    QStringList chosenTabs()
    {
        QStringList chosen;
        for (const char* tab : kTabs) {
            if (gui::control<COptionUI>(*m_window, tab)->IsSelected())
                chosen << tab;
        }
        return chosen;
    }

    void pressKeys(int key, Qt::KeyboardModifiers modifiers)
    {
        QWidget* focused = QApplication::focusWidget();
        QTest::sendKeyEvent(QTest::Click, focused ? focused : m_window, Qt::Key(key), QString(),
                            modifiers);
    }

    KVUI* m_window = nullptr;
    gui::MessageBoxes m_boxes;
};

// A screen reader presses or toggles a tab head: its page shows and it is the
// one chosen tab, as after a click; the tab it left is clicked back.
TEST_F(PagesTest, ScreenReaderShowsThePageOfTheTabItActivates)
{
    gui::NotificationLog log(*m_window);
    for (const QString& action :
         {QAccessibleActionInterface::toggleAction(), QAccessibleActionInterface::pressAction()}) {
        for (int tab : {1, 2, 0}) {
            QAccessibleInterface* head = QAccessible::queryAccessibleInterface(
                gui::control(*m_window, kTabs[tab])->widget());
            ASSERT_NE(head, nullptr);
            head->actionInterface()->doAction(action);
            EXPECT_TRUE(gui::waitUntil([&] { return page() == tab; }))
                << action.toStdString() << " " << kTabs[tab];
            EXPECT_EQ(chosenTabs(), QStringList{kTabs[tab]}) << action.toStdString();
        }
        gui::click(*m_window, "tab_heade2");
        EXPECT_EQ(page(), 1);
        gui::click(*m_window, "tab_heade1");
        EXPECT_EQ(page(), 0);
    }
    EXPECT_EQ(log.count("selectchanged", "tab_heade2"), 4);
    EXPECT_EQ(log.count("click", "tab_heade2"), 4);

    // A screen reader has a name to read for every button, glyph-only ones too.
    for (auto* button : m_window->findChildren<QAbstractButton*>()) {
        if (button->isVisible()) {
            EXPECT_FALSE(
                QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name).isEmpty())
                << button->objectName().toStdString();
        }
    }
}

// Ctrl+Tab and Ctrl+PgDown go to the next page, Ctrl+Shift+Tab and Ctrl+PgUp
// to the one before, round past the offers page to the dial page and back.
TEST_F(PagesTest, ControlKeysGoRoundTheFourPages)
{
    const std::tuple<int, Qt::KeyboardModifiers, int> steps[] = {
        {Qt::Key_Tab, Qt::ControlModifier, 1},
        {Qt::Key_PageDown, Qt::ControlModifier, 2},
        {Qt::Key_Tab, Qt::ControlModifier, 3},
        {Qt::Key_PageDown, Qt::ControlModifier, 0},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 3},
        {Qt::Key_PageUp, Qt::ControlModifier, 2},
        {Qt::Key_PageUp, Qt::ControlModifier, 1},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 0},
    };
    for (const auto& [key, modifiers, expected] : steps) {
        pressKeys(key, modifiers);
        EXPECT_EQ(page(), expected);
        EXPECT_EQ(chosenTabs(), QStringList{kTabs[expected]});
        EXPECT_EQ(QApplication::focusWidget(), gui::control(*m_window, kTabs[expected])->widget());
    }

    // The keys work as well from inside the offers page.
    pressKeys(Qt::Key_PageUp, Qt::ControlModifier);
    QWidget* offers = gui::control(*m_window, "webs")->widget();
    QWidget* inside = offers->focusWidget() ? offers->focusWidget() : offers->findChild<QWidget*>();
    ASSERT_NE(inside, nullptr);
    inside->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(gui::waitUntil([&] { return offers->isAncestorOf(QApplication::focusWidget()); }));
    pressKeys(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(page(), 0);
}

// Tab goes through every control a page shows, in the order the page reads
// (left to right, then down), round to the first; the control it is on
// carries a mark that shows.
TEST_F(PagesTest, TabReachesEveryControlInReadingOrderWithAVisibleMark)
{
    const auto placeOf = [&](QWidget* widget) {
        return QRect(widget->mapTo(m_window, QPoint(0, 0)), widget->size());
    };
    ASSERT_TRUE(gui::waitUntil(
        [&] { return gui::control<CListUI>(*m_window, "Maillist")->GetCount() > 0; }));
    for (int page : {0, 1, 2}) {
        gui::click(*m_window, kTabs[page]);
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        QList<QWidget*> walk;
        for (int step = 0; step < 100; ++step) {
            pressKeys(Qt::Key_Tab, Qt::NoModifier);
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr) << page;
            if (!walk.isEmpty() && focused == walk.first())
                break;
            walk << focused;
        }

        QSet<QWidget*> focusable;
        for (QWidget* widget : m_window->findChildren<QWidget*>()) {
            if (widget->isVisible() && widget->isEnabled() &&
                (widget->focusPolicy() & Qt::TabFocus))
                focusable.insert(widget);
        }
        EXPECT_EQ(QSet<QWidget*>(walk.cbegin(), walk.cend()), focusable) << "page " << page;

        for (int stop = 1; stop < walk.size(); ++stop) {
            const QRect before = placeOf(walk[stop - 1]);
            const QRect here = placeOf(walk[stop]);
            const bool sameRow = here.top() < before.bottom() && before.top() < here.bottom();
            EXPECT_TRUE(sameRow ? here.left() > before.left() : here.top() > before.top())
                << "page " << page << ": " << walk[stop - 1]->objectName().toStdString() << " then "
                << walk[stop]->objectName().toStdString();
        }
        pressKeys(Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), walk.last()) << page;

        for (QWidget* stop : walk) {
            const QRect area = placeOf(stop).adjusted(-3, -3, 3, 3);
            stop->setFocus(Qt::TabFocusReason);
            const QImage marked = m_window->grab(area).toImage();
            stop->clearFocus();
            EXPECT_NE(m_window->grab(area).toImage(), marked)
                << "page " << page << ": " << stop->objectName().toStdString();
        }
    }
}

// Esc closes a dialog as its close button does; the main window, whose close
// button hides the program, stays.
TEST_F(PagesTest, EscapeClosesDialogsButNotTheMainWindow)
{
    gui::pressKey(*m_window, QString(), Qt::Key_Escape);
    EXPECT_TRUE(m_window->isVisible());

    gui::click(*m_window, "tab_heade2");
    gui::click(*m_window, "add_mailList_info");
    WindowImplBase* contact = gui::findWindow(QStringLiteral("addressBookDialog"));
    ASSERT_NE(contact, nullptr);
    gui::pressKey(*contact, "ContactesName", Qt::Key_Escape);
    EXPECT_TRUE(
        gui::waitUntil([&] { return !gui::findWindow(QStringLiteral("addressBookDialog")); }));

    gui::click(*m_window, "mainuneuBtn");
    WindowImplBase* menu = gui::findWindow(QStringLiteral("MainMeun"));
    ASSERT_NE(menu, nullptr);
    gui::pressKey(*menu, QString(), Qt::Key_Escape);
    EXPECT_TRUE(gui::waitUntil([&] { return !m_window->isMenuOpen(); }));
    EXPECT_TRUE(m_window->isVisible());
}

// Run as root (this machine, a container), the offers page starts the web
// engine without its sandbox instead of ending the program. A page process
// that dies later leaves a notice and a way to load the page again.
TEST_F(PagesTest, OffersPageKeepsTheProgramRunningAndSurvivesItsPageProcess)
{
    gui::click(*m_window, "tab_heade4");
    auto* offers = gui::control<CWebBrowserUI>(*m_window, "webs");
    ASSERT_NE(offers, nullptr);
    const auto offersShown = [&] {
        return offers->GetTitle().startsWith(QStringLiteral("优惠活动"));
    };
    ASSERT_TRUE(gui::waitUntil(offersShown, 30000)) << offers->GetTitle().toStdString();
    QTest::qWait(10000);
    EXPECT_TRUE(m_window->isVisible());
    EXPECT_EQ(page(), 3);

    // As the system ends one when memory runs out.
    const QList<int> ended = pageProcesses();
    ASSERT_FALSE(ended.isEmpty());
    for (int pid : ended)
        ::kill(pid, SIGKILL);
    auto* reload = offers->findChild<QWidget*>(QStringLiteral("reloadPageBtn"));
    ASSERT_TRUE(gui::waitUntil(
        [&] {
            reload = offers->findChild<QWidget*>(QStringLiteral("reloadPageBtn"));
            return reload && reload->isVisible();
        },
        20000));
    QTest::mouseClick(reload, Qt::LeftButton);
    EXPECT_FALSE(reload->isVisible());
    EXPECT_TRUE(gui::waitUntil([&] { return !pageProcesses().isEmpty() && offersShown(); }, 30000))
        << offers->GetTitle().toStdString();
    EXPECT_TRUE(m_window->isVisible());
}

} // namespace
