// The balance line of the main window: the demo accounts' answers from the
// local service, answers as the service may write them, and the expired and
// frozen reports.
#include "account_windows.h"
#include "gui_test_kit.h"
#include "kvui.h"
#include "main_window_session.h"
#include "sign.h"
#include "test_installation.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using session::openMainWindow;

// Made and freed by the environment below; SetUp of each test clears its settings.
TestInstallation* installation = nullptr;

class BalanceEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        installation = new TestInstallation(TestInstallation::fixtureServersConf());
    }
    void TearDown() override { delete installation; }
};

const auto* const environment = testing::AddGlobalTestEnvironment(new BalanceEnvironment);

const QString kExpired = QStringLiteral("你的帐户已过有效期，请充值！");
const QString kFrozen = QStringLiteral("你的帐户已被冻结，请联系客服咨询！");

class BalanceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        installation->clearSettings();
        connectAccountWindows();
    }

    void TearDown() override { gui::deleteAllWindows(); }

    static QString text(KVUI& window, const char* name)
    {
        return gui::control(window, name)->GetText();
    }
    static QString tip(KVUI& window, const char* name)
    {
        return gui::control(window, name)->GetToolTip();
    }
    // The balance counts as warned when its style sheet uses this red colour.
    static bool warned(KVUI& window)
    {
        return gui::control(window, "RemainderMoney")
            ->widget()
            ->styleSheet()
            .contains("rgba(224,82,79,");
    }

    // Records the message boxes shown since the test began, across every window it opens.
    gui::MessageBoxes m_boxes;
};

TEST_F(BalanceTest, DemoAccountsShowBalancePackageAndState)
{
    struct Case
    {
        const char* phone;
        const char* uid;
        const char* balance;
        const char* package;
        QString packageTip;
        QString message;
    };
    const Case cases[] = {
        {"13800000001",
         "100001",
         "100.00",
         "包月剩420分钟",
         QStringLiteral("50元包月 【590分钟】"),
         {}},
        {"13800000002", "100002", "25.50", "无包月套餐", {}, {}},
        {"13800000004", "100004", "8.00", "无包月套餐", {}, kExpired},
        {"13800000005", "100005", "50.00", "无包月套餐", {}, kFrozen},
    };
    // Counts the boxes expected so far, since m_boxes keeps them across cases: after the expired
    // account it is 1, and the frozen one must bring it to 2.
    int reported = 0;
    for (const Case& c : cases) {
        KVUI& window = openMainWindow(c.phone, c.uid);
        EXPECT_TRUE(gui::waitForText(window, "RemainderMoney", QString::fromUtf8(c.balance)))
            << c.phone;
        EXPECT_EQ(text(window, "packageLayout"), QString::fromUtf8(c.package)) << c.phone;
        if (!c.packageTip.isEmpty()) {
            EXPECT_EQ(tip(window, "packageLayout"), c.packageTip);
        }
        const BalanceInfo& balance = window.balanceInfo();
        EXPECT_EQ(balance.accountExpired, c.message == kExpired) << c.phone;
        EXPECT_EQ(balance.accountFrozen, c.message == kFrozen) << c.phone;
        if (c.message.isEmpty()) {
            // Gives a wrongly raised box time to appear before checking that none came.
            QTest::qWait(100);
            EXPECT_EQ(m_boxes.shown().size(), reported) << c.phone;
        } else {
            ASSERT_TRUE(m_boxes.waitFor(++reported)) << c.phone;
            EXPECT_EQ(m_boxes.last().text, c.message);
            EXPECT_EQ(m_boxes.last().owner, &window);
            EXPECT_EQ(tip(window, "RemainderMoney"), c.message);
        }
        // Each case opens its own window, so the last one is removed before the next account logs
        // in.
        gui::deleteAllWindows();
    }
}

TEST_F(BalanceTest, AnswersAreReadWithBlanksRemovedAndFailuresKeepTheBalance)
{
    KVUI& window = openMainWindow("13800000001", "100001");
    ASSERT_TRUE(gui::waitForText(window, "RemainderMoney", QStringLiteral("100.00")));

    // Blanks after colons and commas are taken out before the fields are read; product 18 names
    // the 50-yuan package, whose price and full name land in BalanceInfo.
    window.updateRemainderMoney(
        "result: 0, balance: 12.5, validate: 2027-01-31, eff_time: 2026-12-01, "
        "exp_time: 2026-12-31, package: product:18, month_left_time: 77");
    EXPECT_EQ(text(window, "RemainderMoney"), QStringLiteral("12.5"));
    EXPECT_EQ(text(window, "packageLayout"), QStringLiteral("包月剩77分钟"));
    EXPECT_EQ(tip(window, "packageLayout"), QStringLiteral("50元包月 【590分钟】"));
    EXPECT_EQ(window.balanceInfo().packagePrice, QStringLiteral("50"));
    EXPECT_EQ(window.balanceInfo().expTime, QStringLiteral("2026-12-31"));

    // An unexpected result keeps balance and package and clears the dates.
    window.updateRemainderMoney("result:-3,balance:99");
    EXPECT_EQ(text(window, "RemainderMoney"), QStringLiteral("查询失败"));
    const BalanceInfo& balance = window.balanceInfo();
    EXPECT_EQ(balance.balance, QStringLiteral("12.5"));
    EXPECT_EQ(balance.packageName, QStringLiteral("50元包月 【590分钟】"));
    EXPECT_TRUE(balance.expTime.isEmpty() && balance.effTime.isEmpty() &&
                balance.validate.isEmpty());

    // Below a minute's price with no package minutes left, the balance warns.
    window.updateRemainderMoney("result:0,balance:0.05,package:product:1,month_left_time:0");
    EXPECT_TRUE(warned(window));
    window.updateRemainderMoney("result:0,balance:0.05,package:product:1,month_left_time:3");
    EXPECT_FALSE(warned(window));
    window.updateRemainderMoney("result:0,balance:0.05");
    EXPECT_EQ(text(window, "packageLayout"), QStringLiteral("无包月套餐"));
    EXPECT_TRUE(warned(window));
    window.updateRemainderMoney("result:0,balance:0.10,package:product:1,month_left_time:0");
    EXPECT_FALSE(warned(window));
    // None of these answers, failure included, raised a message box.
    EXPECT_TRUE(m_boxes.shown().isEmpty());

    // A click asks the service again.
    gui::click(window, QStringLiteral("RemainderMoney"));
    EXPECT_TRUE(gui::waitForText(window, "RemainderMoney", QStringLiteral("100.00")));
}

TEST_F(BalanceTest, OneExpiredReportAtATimeWhileTheFieldsFollowEveryAnswer)
{
    KVUI& window = openMainWindow("13800000001", "100001");
    ASSERT_TRUE(gui::waitForText(window, "RemainderMoney", QStringLiteral("100.00")));
    // Three expired answers in a row: the balance field follows each, but only one report is
    // raised while the first is still open.
    for (const char* balance : {"1.00", "2.00", "3.00"})
        window.updateRemainderMoney(QStringLiteral("result:-8,balance:%1").arg(balance));
    EXPECT_EQ(text(window, "RemainderMoney"), QStringLiteral("3.00"));
    ASSERT_TRUE(m_boxes.waitFor(1));
    // Waits long enough for any further report to have shown before counting them.
    QTest::qWait(200);
    EXPECT_EQ(m_boxes.shown().size(), 1);
    EXPECT_EQ(m_boxes.last().text, kExpired);

    // Once answered, the next refresh reports again.
    window.updateRemainderMoney("result:-10,balance:4.00");
    ASSERT_TRUE(m_boxes.waitFor(2));
    EXPECT_EQ(m_boxes.last().text, kFrozen);
    // A frozen answer clears the expired flag set by the earlier answers.
    EXPECT_FALSE(window.balanceInfo().accountExpired);
    EXPECT_TRUE(window.balanceInfo().accountFrozen);
}

// A report whose window went before it could be shown is not shown: its
// owner is gone, and nothing may reach for it.
TEST_F(BalanceTest, NoReportOnceItsWindowIsGone)
{
    KVUI& window = openMainWindow("13800000001", "100001");
    ASSERT_TRUE(gui::waitForText(window, "RemainderMoney", QStringLiteral("100.00")));
    window.updateRemainderMoney("result:-10,balance:4.00");
    // The window goes while its frozen report is still pending; no box may show within a second.
    delete &window;
    EXPECT_FALSE(m_boxes.waitFor(1, 1000));
}

} // namespace
