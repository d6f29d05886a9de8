/*
 * Checks that the web engine library is brought into the process only when the browser page is
 * first shown, not when the window is created. A loopback server answers every request with a tiny
 * UTF-8 page whose title depends on whether the target contains "home". The test then navigates a
 * second time and checks the title and location of that page.
 */
#include "gui_test_kit.h"
#include "loopback_http_server.h"
#include "tab_layout_ui.h"
#include "test_window.h"
#include "web_browser_ui.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Reads this process's own memory map to see whether the WebEngine core library is mapped,
// independent of what the control says.
bool webEngineMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

// One test, in order: the engine must not be in the process before the first
// page, which can only be seen once per process.
TEST(BrowserTest, EngineLoadsWithTheFirstPageOnly)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request& request) {
        // The home page gets one title and every other target the other, so each wait can tell
        // which page loaded.
        const std::string title =
            request.target.find("home") != std::string::npos ? "优惠" : "帮助";
        return LoopbackHttpServer::response(
            200, "<html><head><meta charset=\"utf-8\"><title>" + title + "</title></head></html>",
            "Content-Type: text/html; charset=utf-8\r\n");
    });

    TestWindow window;
    ASSERT_TRUE(window.Create(nullptr, QStringLiteral("浏览"), 0, 0, 0, 0));
    ASSERT_TRUE(gui::showAndWait(window));
    auto* web = gui::control<CWebBrowserUI>(window, "webs");
    web->SetHomePage(QString::fromStdString(server.url("/pcphone/home.php")));
    web->SetAutoNavigation(true);
    // Neither the control's flag nor the memory map may show the engine before the browser tab is
    // selected.
    EXPECT_FALSE(CWebBrowserUI::isEngineLoaded());
    EXPECT_FALSE(webEngineMapped());

    // Showing its page navigates to the home page.
    gui::control<CTabLayoutUI>(window, "tabs")->SelectItem(2);
    ASSERT_TRUE(gui::waitUntil([&] { return web->GetTitle() == QStringLiteral("优惠"); }, 30000))
        << web->GetTitle().toStdString();
    EXPECT_TRUE(CWebBrowserUI::isEngineLoaded());
    EXPECT_TRUE(webEngineMapped());

    web->NavigateUrl(QString::fromStdString(server.url("/pcphone/helpCenter.html")));
    ASSERT_TRUE(gui::waitUntil([&] { return web->GetTitle() == QStringLiteral("帮助"); }, 30000));
    // Only the end of the location is compared, because the server's port changes from run to run.
    EXPECT_TRUE(web->GetLocationUrl().endsWith(QStringLiteral("/pcphone/helpCenter.html")));
    window.Close();
}

} // namespace
