#pragma once

#include <QString>
#include <functional>

class KVUI;
class QWidget;

// The windows the main window opens but does not own the code of: the login
// window after a switch of user and the account menu live in account/, which
// builds on this library. The program installs them at start
// (connectAccountWindows).
struct MainWindowHooks
{
    // Shows a new login window for a switch of user; false when it could not
    // be made.
    std::function<bool()> openLoginWindow;
    // Opens the account menu owned by the main window on the page named (the
    // first page when empty); null when it could not be made.
    std::function<QWidget*(KVUI& owner, const QString& tabName)> openAccountMenu;
};

MainWindowHooks& mainWindowHooks();
