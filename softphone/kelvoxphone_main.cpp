#include "account_windows.h"
#include "background_work.h"
#include "diagnostic_output.h"
#include "dial_link.h"
#include "instance_pipe.h"
#include "kvui.h"
#include "login_win.h"
#include "paint_manager_ui.h"
#include "shutdown_signals.h"
#include "sip_core.h"

#include <chrono>
#include <cstdlib>

namespace {

// How long the end waits for requests still out (a balance, a contact
// change); a request that hangs longer is left to its thread.
constexpr std::chrono::seconds kRequestsGrace{3};

// "kelvoxphone tel:NUMBER" (also "sip:NUMBER@host"), as the desktop starts
// the program for a telephone link: the first such number, or "".
QString dialLinkNumber(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const QString number = numberFromDialLink(QString::fromLocal8Bit(argv[i]));
        if (!number.isEmpty())
            return number;
    }
    return QString();
}

} // namespace

int main(int argc, char* argv[])
{
    silenceDiagnostics();
    setNumberToHandOver(dialLinkNumber(argc, argv));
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
    // A worker still running would meet the program's static data being
    // destroyed under it: after the grace the program ends without
    // destroying anything.
    if (!waitForBackgroundWork(kRequestsGrace))
        std::quick_exit(0);
    return 0;
}
