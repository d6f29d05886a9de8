#include "account_windows.h"
#include "diagnostic_output.h"
#include "kvui.h"
#include "login_win.h"
#include "paint_manager_ui.h"
#include "shutdown_signals.h"
#include "sip_core.h"

int main(int argc, char* argv[])
{
    silenceDiagnostics();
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
    // Without its login window the program has nothing to offer: it ends
    // silently, as a second start does.
    if (!openLoginWindow(false)) {
        linphoneUninit(0);
        return 0;
    }

    CPaintManagerUI::MessageLoop();
    // Every way out stops the engine first; this only covers a loop that
    // ended some other way.
    linphoneUninit(0);
    return 0;
}
