// Starts like kelvoxphone, logs the given account in by itself and opens the
// account menu on the page of an option, so that the menu can be
// photographed (scripts/screenshot -n 设置菜单).
// menu_demo NUMBER PASSWORD [OPTION], run in an installation folder.
#include "account_windows.h"
#include "control_ui.h"
#include "kvui.h"
#include "login_win.h"
#include "sip_core.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <cstdio>

namespace {

// Opens the menu on the option's page once the main window shows its balance.
void openMenuWhenReady(const QString& option)
{
    if (!mainWindow || !mainWindow->isVisible() || mainWindow->balanceInfo().balance.isEmpty()) {
        QTimer::singleShot(100, [option] { openMenuWhenReady(option); });
        return;
    }
    mainWindow->openMeun(option);
}

} // namespace

int main(int argc, char** argv)
{
    if (linphoneInit() != 0)
        return 1;
    CPaintManagerUI::SetInstance(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    LoginWin* login = args.size() == 3 || args.size() == 4 ? openLoginWindow(false) : nullptr;
    if (!login) {
        std::fprintf(stderr, "usage: menu_demo NUMBER PASSWORD [OPTION] "
                             "(in the installation folder)\n");
        linphoneUninit(0);
        return 2;
    }
    connectAccountWindows();
    login->paintManager().FindControl(QStringLiteral("user"))->SetText(args[1]);
    login->paintManager().FindControl(QStringLiteral("password"))->SetText(args[2]);
    login->doLogin();
    openMenuWhenReady(args.value(3));
    const int code = CPaintManagerUI::MessageLoop();
    linphoneUninit(0);
    return code;
}
