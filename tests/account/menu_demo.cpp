// Starts like kelvoxphone, logs the given account in by itself and opens the
// account menu on the page of an option, so that the menu can be
// photographed (scripts/screenshot -n 设置菜单).
// menu_demo NUMBER PASSWORD [OPTION...], run in an installation folder; the
// options after the first are chosen on its page in turn.
#include "account_windows.h"
#include "control_ui.h"
#include "kvui.h"
#include "login_win.h"
#include "option_ui.h"
#include "sip_core.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <cstdio>

namespace {

// Opens the menu on the first option's page once the main window shows its
// balance, then chooses the others.
void openMenuWhenReady(const QStringList& options)
{
    if (!mainWindow || !mainWindow->isVisible() || mainWindow->balanceInfo().balance.isEmpty()) {
        QTimer::singleShot(100, [options] { openMenuWhenReady(options); });
        return;
    }
    mainWindow->openMeun(options.value(0));
    auto* menu = mainWindow->findChild<WindowImplBase*>(QStringLiteral("MainMeun"));
    for (const QString& option : options.mid(1)) {
        if (auto* choice = menu ? menu->paintManager().FindControl<COptionUI>(option) : nullptr)
            choice->Selected(true);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (linphoneInit() != 0)
        return 1;
    CPaintManagerUI::SetInstance(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    LoginWin* login = args.size() >= 3 ? openLoginWindow(false) : nullptr;
    if (!login) {
        std::fprintf(stderr, "usage: menu_demo NUMBER PASSWORD [OPTION...] "
                             "(in the installation folder)\n");
        linphoneUninit(0);
        return 2;
    }
    connectAccountWindows();
    login->paintManager().FindControl(QStringLiteral("user"))->SetText(args[1]);
    login->paintManager().FindControl(QStringLiteral("password"))->SetText(args[2]);
    login->doLogin();
    openMenuWhenReady(args.mid(3));
    const int code = CPaintManagerUI::MessageLoop();
    linphoneUninit(0);
    return code;
}
