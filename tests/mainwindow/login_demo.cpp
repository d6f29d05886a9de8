// Starts like kelvoxphone and logs the given account in by itself, so that
// the main window can be photographed (scripts/screenshot -n Kelvox网络电话).
// login_demo NUMBER PASSWORD, run in an installation folder.
#include "control_ui.h"
#include "kvui.h"
#include "login_win.h"
#include "sip_core.h"

#include <QApplication>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    if (linphoneInit() != 0)
        return 1;
    CPaintManagerUI::SetInstance(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    LoginWin* login = args.size() == 3 ? openLoginWindow(false) : nullptr;
    if (!login) {
        std::fprintf(stderr, "usage: login_demo NUMBER PASSWORD (in the installation folder)\n");
        linphoneUninit(0);
        return 2;
    }
    mainWindow = new KVUI;
    login->paintManager().FindControl(QStringLiteral("user"))->SetText(args[1]);
    login->paintManager().FindControl(QStringLiteral("password"))->SetText(args[2]);
    login->doLogin();
    const int code = CPaintManagerUI::MessageLoop();
    linphoneUninit(0);
    return code;
}
