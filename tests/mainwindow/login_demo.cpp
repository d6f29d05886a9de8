// Starts like kelvoxphone and logs the given account in by itself, so that
// the main window can be photographed (scripts/screenshot -n Kelvox网络电话)
// and the way from start to main window timed (bench/login_handover).
// login_demo NUMBER PASSWORD [--exit-when-shown], run in an installation folder.
#include "account_windows.h"
#include "control_ui.h"
#include "kvui.h"
#include "login_win.h"
#include "sip_core.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QStringList>
#include <QTimer>
#include <cstdio>

namespace {

// Once the watched window painted for the first time: prints the time since
// the program started and ends it. It ends the loop directly: the windows
// would refuse a polite quit.
class ExitAtFirstPaint : public QObject
{
public:
    ExitAtFirstPaint() { m_sinceStart.start(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            std::printf("main window painted after %lld ms\n", m_sinceStart.elapsed());
            std::fflush(stdout);
            QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
        }
        return false;
    }

private:
    QElapsedTimer m_sinceStart;
};

} // namespace

int main(int argc, char** argv)
{
    ExitAtFirstPaint exitAtFirstPaint;
    if (linphoneInit() != 0)
        return 1;
    CPaintManagerUI::SetInstance(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const bool exitWhenShown = args.contains(QStringLiteral("--exit-when-shown"));
    LoginWin* login = args.size() == (exitWhenShown ? 4 : 3) ? openLoginWindow(false) : nullptr;
    if (!login) {
        std::fprintf(stderr, "usage: login_demo NUMBER PASSWORD [--exit-when-shown] "
                             "(in the installation folder)\n");
        linphoneUninit(0);
        return 2;
    }
    connectAccountWindows();
    mainWindow = new KVUI;
    if (exitWhenShown)
        mainWindow->installEventFilter(&exitAtFirstPaint);
    login->paintManager().FindControl(QStringLiteral("user"))->SetText(args[1]);
    login->paintManager().FindControl(QStringLiteral("password"))->SetText(args[2]);
    login->doLogin();
    const int code = CPaintManagerUI::MessageLoop();
    linphoneUninit(0);
    return code;
}
