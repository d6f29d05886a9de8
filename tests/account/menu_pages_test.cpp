// The account menu's information and user-centre pages, shown in its
// embedded browser from the local calling service.
#include "account_windows.h"
#include "endpoints.h"
#include "gui_test_kit.h"
#include "kvui.h"
#include "main_meun.h"
#include "sign.h"
#include "tab_layout_ui.h"
#include "test_installation.h"
#include "web_browser_ui.h"

#include <gtest/gtest.h>

namespace {

// Created by the global environment before the first test and deleted after the last one. While it
// lives, its folder holding the skins is the current folder.
TestInstallation* installation = nullptr;

class PagesEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // Reads servers.conf from the folder named by KV_WINDOW_SERVICE and throws when that file
        // cannot be opened.
        installation = new TestInstallation(TestInstallation::fixtureServersConf());
    }
    void TearDown() override { delete installation; }
};

// Registering during static initialisation makes gtest call SetUp before any test; the returned
// pointer is not used.
const auto* const environment = testing::AddGlobalTestEnvironment(new PagesEnvironment);

TEST(MenuPagesTest, EveryWebOptionShowsItsPageInTheEmbeddedBrowser)
{
    gui::MessageBoxes boxes;
    connectAccountWindows();
    // The account record is filled in by hand, so the user-centre pages get a phone and a uid
    // without any login. The sign is computed from the uid and the record's own salt.
    mainWindow = new KVUI;
    AccountRecord& account = mainWindow->accountRecord();
    account.phone = QStringLiteral("13800000001");
    account.uid = QStringLiteral("100001");
    account.password = QStringLiteral("123456");
    account.sign = makeSign(account.uid + account.salt);
    ASSERT_TRUE(mainWindow->Create(nullptr, QStringLiteral("Kelvox网络电话"), 0, 0, 300, 550));
    ASSERT_TRUE(gui::showAndWait(*mainWindow));
    gui::click(*mainWindow, QStringLiteral("mainuneuBtn"));
    // The dynamic_cast yields null when no window of that name exists or it is not a MainMeun.
    auto* menu = dynamic_cast<MainMeun*>(gui::findWindow(QStringLiteral("MainMeun")));
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(gui::showAndWait(*menu));

    // The expected addresses come from the same servers.conf the installation uses, so they match
    // the fixture service's hosts and ports.
    const Endpoints endpoints = Endpoints::fromText(TestInstallation::fixtureServersConf());
    const QString web = endpoints.baseUrl(Endpoint::WebSite);
    const QString wap = endpoints.baseUrl(Endpoint::WapServer);
    // Only the two user-centre pages carry the account's phone and uid as a query.
    const QString account1 = QStringLiteral("?phone=13800000001&uid=100001");
    const std::pair<const char*, QString> pages[] = {
        {"TariffDescription", wap + "/pcphone/TariffDescription.html"},
        {"RechargeDescription", wap + "/pcphone/RechargeDescription.html"},
        {"recommentFriend", wap + "/pcphone/friend.html"},
        {"aboutKelvox", wap + "/pcphone/aboutKelvox.html"},
        {"kelvoxWebSite", wap + "/pcphone/kelvoxWebSite.html"},
        {"helpCenter", wap + "/pcphone/helpCenter.html"},
        {"single_search", web + "/usercenter/mobile_callsearch.php" + account1},
        {"recharge_search", web + "/usercenter/mobile_chargelog.php" + account1},
    };
    auto* browser = gui::control<CWebBrowserUI>(*menu, "Web");
    ASSERT_NE(browser, nullptr);
    for (const auto& [option, url] : pages) {
        gui::click(*menu, QString::fromLatin1(option));
        // Every web option is expected to select tab index 12 and leave the browser visible there.
        EXPECT_EQ(gui::control<CTabLayoutUI>(*menu, "MeunTabLayoutUI")->GetCurSel(), 12);
        EXPECT_TRUE(browser->IsVisible());
        // Polls for up to 20 seconds; on failure the message shows the option and the address
        // actually reached.
        EXPECT_TRUE(gui::waitUntil([&] { return browser->GetLocationUrl() == url; }, 20000))
            << option << " " << browser->GetLocationUrl().toStdString();
    }
    // The last page loaded is the charge log, so its title shows that the page's content arrived,
    // not only its address.
    EXPECT_TRUE(gui::waitUntil(
        [&] { return browser->GetTitle().startsWith(QStringLiteral("充值记录")); }, 20000))
        << browser->GetTitle().toStdString();
    // An empty list means that no navigation raised a message box.
    EXPECT_TRUE(boxes.shown().isEmpty());
    gui::deleteAllWindows();
}

} // namespace
