#include "account_windows.h"

#include "login_win.h"
#include "main_meun.h"
#include "main_window_hooks.h"

void connectAccountWindows()
{
    mainWindowHooks().openLoginWindow = [] { return openLoginWindow(true) != nullptr; };
    // The menu always opens on its first page.
    mainWindowHooks().openAccountMenu = [](KVUI& owner, const QString&) -> QWidget* {
        return openMainMeun(owner);
    };
}
