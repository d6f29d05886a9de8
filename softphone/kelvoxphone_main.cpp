#include "account_windows.h"
#include "kvui.h"
#include "login_win.h"
#include "message_box.h"
#include "paint_manager_ui.h"
#include "shutdown_signals.h"
#include "sip_core.h"

int main(int argc, char* argv[])
{
    deferShutdownSignals();
    // The engine and the single-instance check come before any window: a
    // second start only brings the first one forward and ends silently.
    if (linphoneInit() != 0) {
        return 0;
    }
    CPaintManagerUI::SetInstance(argc, argv);
    shutdownOnSignals();

    connectAccountWindows();
    mainWindow = new KVUI;
    if (!openLoginWindow(false)) {
        messageBox(nullptr, QStringLiteral("程序运行错误，请联系客服反馈"), QStringLiteral("错误"));
        linphoneUninit(0);
        return 1;
    }

    CPaintManagerUI::MessageLoop();
    // Every way out stops the engine first; this only covers a loop that
    // ended some other way.
    linphoneUninit(0);
    return 0;
}
