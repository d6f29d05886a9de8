#pragma once

#include "window_impl_base.h"

#include <QString>

class CButtonUI;
class CControlUI;
class CEditUI;

// The first window: logs a subscriber in with a mobile number and password,
// or registers a new account with the same form, remembers the password on
// request, checks once for a newer version and hands the account over to the
// main window.
class LoginWin : public WindowImplBase
{
    Q_OBJECT

public:
    static constexpr int kTimerId = 1124;
    static constexpr int kTimerPeriodMs = 1000;

    LoginWin();

    QString GetWindowClassName() const override { return QStringLiteral("LoginWin"); }
    QString GetSkinFile() const override { return QStringLiteral("LoginWin.xml"); }
    void InitWindow() override;
    void Notify(Notification& msg) override;
    bool OnKeyDown(QKeyEvent* event) override;
    // Its close button hides the program or ends it: not for a stray Esc.
    bool ClosesOnEscape() const override { return false; }

    // The account to log in differs from the one the SIP engine knows, so
    // the engine registers it anew.
    void setAccountChanged(bool changed) { m_accountChanged = changed; }
    bool isAccountChanged() const { return m_accountChanged; }

    void doLogin();
    void doRegister();

private:
    void enterRegisterMode();
    void enterLoginMode();
    void loginRequest();
    void loginAnswered(const QString& answer);
    void registerAnswered(const QString& answer);
    void checkUpdate();
    void updateAnswered(const QString& answer);
    void onTimer();
    void rotateAdvertisement();
    void openMainWindow();
    void refuse(const QString& text, CEditUI* field);

    QString m_mode = QStringLiteral("1");
    CButtonUI* m_loginButton = nullptr;
    CButtonUI* m_registerButton = nullptr;
    CControlUI* m_password2Container = nullptr;
    CEditUI* m_userEdit = nullptr;
    CEditUI* m_passwordEdit = nullptr;
    CEditUI* m_password2Edit = nullptr;
    QString m_salt;
    bool m_accountChanged = false;
    QString m_sign;
    QString m_user;
    QString m_password; // scrambled from doLogin until openMainWindow
    QString m_uid;
    bool m_quitForUpdate = false;
    // A login or registration request is under way: no second one starts.
    bool m_requestRunning = false;
    CControlUI* m_adLayout = nullptr;
    int m_adTick = 0;
};

// Creates, centres and shows a login window (at start and on a switch of
// user); the object lives until the program ends. Null when the skin
// cannot be loaded.
LoginWin* openLoginWindow(bool accountChanged);
