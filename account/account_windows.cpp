/*
 * Fills the main window's hooks for opening a login window, true when one was created, and the
 * account menu.
 */
#include "account_windows.h"

#include "login_win.h"
#include "main_meun.h"
#include "main_window_hooks.h"

void connectAccountWindows()
{
    mainWindowHooks().openLoginWindow = [] { return openLoginWindow(true) != nullptr; };
    mainWindowHooks().openAccountMenu = [](KVUI& owner, const QString& tabName) -> QWidget* {
        return openMainMeun(owner, tabName);
    };
}
