/*
 * Drives the login window: it fills the form from "config.conf", checks what is typed, and sends
 * login or registration as a signed GET to the account service on a worker. The same two buttons
 * switch between login mode "1" and register mode "2" and, in the matching mode, submit. A
 * successful login registers the number with the SIP engine, fills the main window's account
 * record, opens that window where the login window stood and closes this one. A one-second timer
 * on the user edit rotates advertisement pictures and carries out a quit that the update check
 * asked for.
 */
#include "login_win.h"

#include "ansi_text.h"
#include "background_work.h"
#include "button_ui.h"
#include "check_box_ui.h"
#include "edit_ui.h"
#include "find_value.h"
#include "get_pwd.h"
#include "http_client.h"
#include "instance_pipe.h"
#include "kvui.h"
#include "message_box.h"
#include "password.h"
#include "program_version.h"
#include "service_url.h"
#include "settings.h"
#include "shell.h"
#include "sign.h"
#include "sip_core.h"
#include "sip_operations.h"
#include "update_address.h"

#include <QKeyEvent>

namespace {

// Program version text, shown in the title and sent as "v" with every request.
const QString kVersion = QString::fromLatin1(kProgramVersion);

struct ResultMessage
{
    const char* result;
    const char* text;
};

// Login answer codes; any other code, including an empty one, reads as unknown.
constexpr ResultMessage kLoginMessages[] = {
    {"-3", "手机号码错误"},
    {"-2", "密码错误"},
    {"-1", "登录失败"},
};

constexpr ResultMessage kRegisterMessages[] = {
    {"0", "注册成功"},  {"-1", "注册失败"},      {"-2", "密码错误"},      {"-3", "手机号码错误"},
    {"-6", "签名错误"}, {"-10", "后台程序错误"}, {"-13", "后台程序错误"},
};

// The message for an answer code; codes not in the table are "未知错误".
template <std::size_t N> QString messageFor(const ResultMessage (&table)[N], const QString& result)
{
    for (const ResultMessage& entry : table) {
        if (result == QLatin1String(entry.result))
            return QString::fromUtf8(entry.text);
    }
    return QStringLiteral("未知错误");
}

QString answerValue(const QString& key, const QString& answer)
{
    return findValue(key, answer, QLatin1Char(','), QLatin1Char(':'));
}

} // namespace

// The salt appended to the number before signing comes from kSignSalt.
LoginWin::LoginWin() : m_salt(QString::fromLatin1(kSignSalt)) {}

// Looks up the form controls once, prefills the form from the config, records the version, starts
// the update check and starts the timer that drives onTimer.
void LoginWin::InitWindow()
{
    if (CControlUI* title = m_paintManager.FindControl(QStringLiteral("mainTitle")))
        title->SetText(QStringLiteral("Kelvox电话-登录") + kVersion);
    makeDataFolder();

    m_userEdit = m_paintManager.FindControl<CEditUI>(QStringLiteral("user"));
    m_passwordEdit = m_paintManager.FindControl<CEditUI>(QStringLiteral("password"));
    m_password2Edit = m_paintManager.FindControl<CEditUI>(QStringLiteral("password2"));
    m_loginButton = m_paintManager.FindControl<CButtonUI>(QStringLiteral("login_btn"));
    m_registerButton = m_paintManager.FindControl<CButtonUI>(QStringLiteral("registerBtn"));
    m_password2Container = m_paintManager.FindControl(QStringLiteral("ContainerPwd2"));
    // Register mode shows this second password field; the window starts in login mode.
    if (m_password2Container)
        m_password2Container->SetVisible(false);

    // An empty readConfig result is taken as no saved account, so the form stays blank.
    if (!readConfig().isEmpty() && m_userEdit) {
        m_userEdit->SetText(configValue(QStringLiteral("user")));
        if (m_passwordEdit) {
            const QString remembered = configValue(QStringLiteral("pwd"));
            m_passwordEdit->SetText(remembered);
            auto* remember = m_paintManager.FindControl<CCheckBoxUI>(QStringLiteral("check_pwd"));
            // The remember box starts checked only when a password was stored, since an empty
            // "pwd" means the user chose not to keep it.
            if (remember && !remembered.isEmpty())
                remember->SetCheck(true);
        }
    }
    m_adLayout = m_paintManager.FindControl(QStringLiteral("ad_img_layout"));
    frontWindow = this;
    writeConfigValue(QStringLiteral("version"), kVersion);
    checkUpdate();
    // The timer is tied to the user edit, and Notify matches timer messages by that sender.
    if (m_userEdit)
        m_paintManager.SetTimer(m_userEdit, kTimerId, kTimerPeriodMs);
}

void LoginWin::Notify(Notification& msg)
{
    const QString name = msg.sender ? msg.sender->GetName() : QString();
    if (msg.type == QLatin1String("click")) {
        if (name == QLatin1String("closebtn")) {
            linphoneUninit(0);
            postQuitMessage(0);
        } else if (name == QLatin1String("minbtn")) {
            Minimize();
        } else if (name == QLatin1String("restorebtn")) {
            Restore();
        } else if (name == QLatin1String("reset_password")) {
            openGetPwdWindow();
        } else if (name == QLatin1String("registerBtn")) {
            // In login mode the first click on the register button only switches the form; in
            // register mode it submits.
            if (m_mode == QLatin1String("1"))
                enterRegisterMode();
            else
                doRegister();
        } else if (name == QLatin1String("login_btn")) {
            // The login button mirrors this: it submits in login mode and returns to login from
            // register mode.
            if (m_mode == QLatin1String("1"))
                doLogin();
            else
                enterLoginMode();
        }
    } else if (msg.type == QLatin1String("timer") && msg.sender == m_userEdit) {
        onTimer();
    } else if (msg.type == QLatin1String("return") &&
               (name == QLatin1String("password") || name == QLatin1String("user"))) {
        // Enter in either field logs in, whatever the mode.
        doLogin();
    }
}

bool LoginWin::OnKeyDown(QKeyEvent* event)
{
    // Every key is reported as handled; Return and Enter also try a login, which the running flag
    // guards.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        doLogin();
    return true;
}

void LoginWin::enterRegisterMode()
{
    m_mode = QStringLiteral("2");
    m_loginButton->SetText(QStringLiteral("返回登录"));
    m_registerButton->SetText(QStringLiteral("提交注册"));
    if (m_password2Container)
        m_password2Container->SetVisible(true);
}

void LoginWin::enterLoginMode()
{
    m_mode = QStringLiteral("1");
    m_loginButton->SetText(QStringLiteral("登  录"));
    m_registerButton->SetText(QStringLiteral("注  册"));
    if (m_password2Container)
        m_password2Container->SetVisible(false);
}

void LoginWin::refuse(const QString& text, CEditUI* field)
{
    showMessage(this, text);
    if (field)
        field->SetFocus();
}

void LoginWin::doLogin()
{
    // Ignores the call while a login or registration request is out.
    if (m_requestRunning)
        return;
    if (!m_userEdit || !m_passwordEdit) {
        messageBox(nullptr, QStringLiteral("程序运行错误，请联系客服反馈"), QStringLiteral("错误"));
        return;
    }
    m_user = m_userEdit->GetText();
    m_password = m_passwordEdit->GetText();
    if (m_user.isEmpty())
        return refuse(QStringLiteral("请输入用户名！"), m_userEdit);
    // Rules run in order: non-empty, at least 11 characters, digits only; the first failing rule
    // reports and focuses the field.
    if (m_user.size() < 11)
        return refuse(QStringLiteral("用户名长度不能小于11位数！"), m_userEdit);
    if (!isDigits(m_user))
        return refuse(QStringLiteral("用户名中含有非法字符，请重新输入！"), m_userEdit);
    if (m_password.isEmpty())
        return refuse(QStringLiteral("请输入密码！"), m_passwordEdit);

    auto* rememberBox = m_paintManager.FindControl<CCheckBoxUI>(QStringLiteral("check_pwd"));
    // With no remember box in the skin, the password is kept.
    const bool remember = !rememberBox || rememberBox->GetCheck();
    QString storedUser;
    QString storedPassword;
    // No saved config leaves the stored user and password empty and marks the account as changed
    // for the SIP engine.
    if (readConfig().isEmpty()) {
        m_accountChanged = true;
    } else {
        storedPassword = configValue(QStringLiteral("pwd"));
        storedUser = configValue(QStringLiteral("user"));
    }
    // The edit still holds the remembered, already scrambled password unless
    // the user typed one.
    if (m_password != storedPassword)
        m_password = scramblePassword(m_password);
    // A number different from the saved one also makes the SIP engine register afresh.
    if (m_user != storedUser)
        m_accountChanged = true;
    writeConfigValue(QStringLiteral("user"), m_user);
    // The scrambled password is written, or an empty one when not remembered; InitWindow reads
    // that emptiness to leave the box unchecked.
    writeConfigValue(QStringLiteral("pwd"), remember ? m_password : QString());
    // Signed over the number plus salt; loginRequest sends it as "sign".
    m_sign = makeSign(m_user + m_salt);
    loginRequest();
}

void LoginWin::loginRequest()
{
    // Login also goes to the "/reg" path, with agent_id fixed at "-1"; registration sends the
    // configured agent_id instead.
    const QString url = ServiceUrl(Endpoint::AccountApiServer, QStringLiteral("/reg"))
                            .add(QStringLiteral("phone"), m_user)
                            .add(QStringLiteral("pwd"), m_password)
                            .add(QStringLiteral("agent_id"), QStringLiteral("-1"))
                            .add(QStringLiteral("sign"), m_sign)
                            .add(QStringLiteral("pv"), QStringLiteral("pc"))
                            .add(QStringLiteral("v"), kVersion)
                            .toString();
    // The flag and the disabled button stay set until loginAnswered or a failed openMainWindow
    // clears them.
    m_requestRunning = true;
    m_loginButton->SetEnabled(false);
    runInBackground(
        this, [url] { return httpGet(url, QString()); },
        [this](const QString& answer) { loginAnswered(answer); });
}

void LoginWin::loginAnswered(const QString& answer)
{
    // An empty answer is taken as a failed request and shown as a login failure.
    if (answer.isEmpty()) {
        showMessage(this, QStringLiteral("登录失败"));
    } else {
        const QString result = answerValue(QStringLiteral("result"), answer);
        // The uid is read before the result is checked; only the success path uses it.
        m_uid = answerValue(QStringLiteral("uid"), answer);
        // On success the button stays disabled and the flag stays set: openMainWindow either
        // closes this window or restores both when it fails.
        if (result == QLatin1String("0")) {
            openMainWindow();
            return;
        }
        showMessage(this, messageFor(kLoginMessages, result));
    }
    m_loginButton->SetEnabled(true);
    m_requestRunning = false;
}

void LoginWin::doRegister()
{
    // Does nothing while a request runs or when any of the three edits is missing from the skin.
    if (m_requestRunning || !m_userEdit || !m_passwordEdit || !m_password2Edit)
        return;
    const QString user = m_userEdit->GetText();
    const QString password = m_passwordEdit->GetText();
    const QString password2 = m_password2Edit->GetText();
    // Registration checks only for digits, presence and matching passwords; unlike login it has no
    // length rule.
    if (!isDigits(user))
        return showMessage(this, QStringLiteral("用户名有非法字符！只能是数字组成"));
    if (user.isEmpty())
        return showMessage(this, QStringLiteral("请输入用户名"));
    if (password.isEmpty() || password2.isEmpty())
        return showMessage(this, QStringLiteral("请输入密码"));
    if (password != password2)
        return showMessage(this, QStringLiteral("输入的两次密码不一样，请重新输入"));

    // The password is scrambled before sending, the same way doLogin scrambles a typed one.
    const QString url =
        ServiceUrl(Endpoint::AccountApiServer, QStringLiteral("/reg"))
            .add(QStringLiteral("phone"), user)
            .add(QStringLiteral("pwd"), scramblePassword(password))
            .add(QStringLiteral("sign"), makeSign(user + m_salt))
            .add(QStringLiteral("agent_id"), configValue(QStringLiteral("agent_id")))
            .add(QStringLiteral("pv"), QStringLiteral("pc"))
            .add(QStringLiteral("v"), kVersion)
            .toString();
    // The request runs in the background so that the window keeps painting;
    // the form's buttons wait for its answer.
    m_requestRunning = true;
    m_registerButton->SetEnabled(false);
    m_loginButton->SetEnabled(false);
    runInBackground(
        this, [url] { return httpGet(url, QString()); },
        [this](const QString& answer) { registerAnswered(answer); });
}

void LoginWin::registerAnswered(const QString& answer)
{
    // The flag is cleared before doLogin runs, since doLogin returns at once while it is set.
    m_requestRunning = false;
    m_registerButton->SetEnabled(true);
    m_loginButton->SetEnabled(true);
    const QString result = answerValue(QStringLiteral("result"), answer);
    showMessage(this, messageFor(kRegisterMessages, result));
    // After a successful registration the typed form is logged in straight away, as a new account.
    if (result == QLatin1String("0")) {
        m_accountChanged = true;
        doLogin();
    }
}

// Runs once from InitWindow and takes no flag or button; its answer can only offer an upgrade.
void LoginWin::checkUpdate()
{
    const QString url = ServiceUrl(Endpoint::MessageServer, QStringLiteral("/msglist"))
                            .add(QStringLiteral("sc"), QStringLiteral("43568588"))
                            .add(QStringLiteral("pv"), QStringLiteral("PC"))
                            .add(QStringLiteral("v"), kVersion)
                            .toString();
    runInBackground(
        this, [url] { return httpGet(url, QString()); },
        [this](const QString& answer) { updateAnswered(answer); });
}

void LoginWin::updateAnswered(const QString& answer)
{
    // When updateAddressOf finds no address in the answer, nothing is offered.
    if (updateAddressOf(answer).isEmpty())
        return;
    if (messageBox(this, QStringLiteral("有最新版本，是否升级!"), QStringLiteral("提示"),
                   MessageButtons::YesNo) != MessageAnswer::Yes) {
        return;
    }
    // Quitting without a running updater would leave the user with nothing.
    if (!startProgram(QStringLiteral("update"))) {
        showMessage(this, QStringLiteral("升级程序无法启动，请稍后重试或重新安装"));
        return;
    }
    // The quit waits for the next timer tick in onTimer, so this handler and its box return first.
    m_quitForUpdate = true;
}

void LoginWin::onTimer()
{
    // Cleared before posting, so a later tick cannot post a second quit.
    if (m_quitForUpdate) {
        m_quitForUpdate = false;
        postQuitMessage(0);
    }
    rotateAdvertisement();
}

// Each picture stays for two ticks; the skin's own picture shows until the
// second tick after start.
void LoginWin::rotateAdvertisement()
{
    static const char* const kPictures[] = {"login_ad_word1.png", "register_explain.png",
                                            "login_ad_word2.png"};
    // m_adTick runs from 0 to 5: ticks 1, 3 and 5 set pictures 0, 1 and 2 (5 / 2 is 2), and even
    // ticks change nothing.
    if (m_adLayout && m_adTick % 2 == 1)
        m_adLayout->SetAttribute(QStringLiteral("bkimage"),
                                 QString::fromLatin1(kPictures[m_adTick / 2]));
    // After 5 the count returns to 0, so one cycle lasts six ticks.
    m_adTick = m_adTick == 5 ? 0 : m_adTick + 1;
}

void LoginWin::openMainWindow()
{
    // The password given to the SIP engine and stored in the record is run through
    // scramblePassword once more here.
    const QString password = scramblePassword(m_password);
    linphoneRegister(toAnsi(m_user).constData(), toAnsi(password).constData(), m_accountChanged);
    // One main window object is kept in mainWindow and reused across logins, so its account record
    // is refilled each time.
    if (!mainWindow)
        mainWindow = new KVUI;
    AccountRecord& account = mainWindow->accountRecord();
    account.phone = m_user;
    account.uid = m_uid;
    account.password = password;
    // The main window's sign is made from the uid plus the record's own salt, not from the number
    // plus m_salt as the login sign is.
    account.sign = makeSign(m_uid + account.salt);
    // The position is read before the main window is created, so that window opens where the login
    // window stands.
    const QPoint corner = pos();
    if (!mainWindow->Create(nullptr, QStringLiteral("Kelvox网络电话"), 0, 0, 300, 550)) {
        // On failure the form becomes usable again so the user can retry.
        messageBox(nullptr, QStringLiteral("程序运行错误，请联系客服反馈"), QStringLiteral("错误"));
        m_loginButton->SetEnabled(true);
        m_requestRunning = false;
        return;
    }
    mainWindow->MoveWindow(corner.x(), corner.y());
    mainWindow->ShowWindow();
    // The timer is stopped before Close so that no tick reaches a closing window.
    m_paintManager.KillTimer(m_userEdit);
    Close(1);
}

LoginWin* openLoginWindow(bool accountChanged)
{
    auto* login = new LoginWin;
    if (!login->Create(nullptr, QStringLiteral("登录"), 0, 0, 300, 550)) {
        delete login;
        return nullptr;
    }
    // doLogin only ever sets this flag, never clears it, so a switch of user forces a fresh SIP
    // registration even for the same number.
    login->setAccountChanged(accountChanged);
    login->CenterWindow();
    login->ShowWindow();
    return login;
}
