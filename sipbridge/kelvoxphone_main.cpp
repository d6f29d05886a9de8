#include "instance_pipe.h"
#include "shutdown_signals.h"
#include "sip_core.h"
#include "start_window.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    deferShutdownSignals();
    // The engine and the single-instance check come before any window: a
    // second start only brings the first one forward and ends silently.
    if (linphoneInit() != 0) {
        return 0;
    }
    QApplication application(argc, argv);
    shutdownOnSignals();

    auto* startWindow = new StartWindow;
    startWindow->show();
    frontWindow = startWindow;

    application.exec();
    // Every way out stops the engine first; this only covers a loop that
    // ended some other way.
    linphoneUninit(0);
    return 0;
}
