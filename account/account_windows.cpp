#include "account_windows.h"

#include "login_win.h"
#include "main_window_hooks.h"

void connectAccountWindows()
{
    mainWindowHooks().openLoginWindow = [] { return openLoginWindow(true) != nullptr; };
}
