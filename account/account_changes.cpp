/*
 * Sends the bound-number and password changes to the account service and applies each accepted one
 * to the main window's account, "config.conf" and the SIP registration. A public change call
 * builds a signed URL from the account record. send then marks the object pending and runs the GET
 * on a worker, and the answer comes back to phoneAnswered or passwordAnswered on this object. Both
 * answer handlers end in finish, which clears the pending flag, shows the report and, on success,
 * emits accountChanged. The one instance is a child of the main window reached through of, so
 * every menu shares one pending flag.
 */
#include "account_changes.h"

#include "ansi_text.h"
#include "background_work.h"
#include "find_value.h"
#include "http_client.h"
#include "kvui.h"
#include "message_box.h"
#include "password.h"
#include "service_url.h"
#include "settings.h"
#include "sign.h"
#include "sip_operations.h"

#include <QPointer>

namespace {

// Pairs a service result code with the text shown for it; both are static strings matched exactly.
struct ResultMessage
{
    const char* result;
    const char* text;
};

constexpr ResultMessage kChangePhoneMessages[] = {
    {"-2", "密码错误"},
    {"-3", "新手机号错误"},
    {"-4", "新手机号已被注册绑定"},
    {"-5", "账户余额不足，不允许改绑"},
    {"-6", "Sign错误"},
    {"-10", "后台程序错误"},
};

constexpr ResultMessage kChangePwdMessages[] = {
    {"-2", "旧密码错误"}, {"-3", "参数错误"},      {"-4", "密码修改失败"},
    {"-6", "Sign错误"},   {"-10", "后台程序错误"},
};

// Returns the text of the first entry whose code equals result; a code in no entry, such as "-7",
// gives otherwise.
template <std::size_t N>
QString messageFor(const ResultMessage (&table)[N], const QString& result, const char* otherwise)
{
    for (const ResultMessage& entry : table) {
        if (result == QLatin1String(entry.result))
            return QString::fromUtf8(entry.text);
    }
    return QString::fromUtf8(otherwise);
}

// Reads the "result" value out of a service answer, with ',' and ':' as the separators handed to
// findValue.
QString resultOf(const QString& answer)
{
    return findValue(QStringLiteral("result"), answer, QLatin1Char(','), QLatin1Char(':'));
}

} // namespace

// The lookup searches only direct children, and the constructor parents the new object to
// mainWindow, so later calls find the first object and the main window deletes it with itself.
AccountChanges& AccountChanges::of(KVUI& mainWindow)
{
    auto* changes = mainWindow.findChild<AccountChanges*>(QString(), Qt::FindDirectChildrenOnly);
    return changes ? *changes : *new AccountChanges(mainWindow);
}

AccountChanges::AccountChanges(KVUI& mainWindow) : QObject(&mainWindow), m_mainWindow(mainWindow) {}

void AccountChanges::changePhone(const QString& newPhone)
{
    // A second request while one is out is dropped silently, not queued.
    if (m_pending)
        return;
    const AccountRecord& account = m_mainWindow.accountRecord();
    const QString url = ServiceUrl(Endpoint::AccountApiServer, QStringLiteral("/change_phone"))
                            .add(QStringLiteral("old_phone"), account.phone)
                            .add(QStringLiteral("new_phone"), newPhone)
                            .add(QStringLiteral("pwd"), scramblePassword(account.password))
                            .add(QStringLiteral("sign"), makeSign(account.phone + account.salt))
                            .toString();
    // newPhone is captured by value, so the answer handler still has it after the menu that sent
    // it has closed.
    send(url, [this, newPhone](const QString& answer) { phoneAnswered(newPhone, answer); });
}

void AccountChanges::changePassword(const QString& oldPassword, const QString& newPassword)
{
    if (m_pending)
        return;
    const AccountRecord& account = m_mainWindow.accountRecord();
    const QString scrambledNew = scramblePassword(newPassword);
    const QString url = ServiceUrl(Endpoint::AccountApiServer, QStringLiteral("/change_pwd"))
                            .add(QStringLiteral("phone"), account.phone)
                            .add(QStringLiteral("old_pwd"), scramblePassword(oldPassword))
                            .add(QStringLiteral("new_pwd"), scrambledNew)
                            .add(QStringLiteral("sign"), makeSign(account.phone + account.salt))
                            .toString();
    // Scrambling keeps at most 32 characters: that is the password the
    // service now holds.
    const QString sentPassword = scramblePassword(scrambledNew);
    send(url,
         [this, sentPassword](const QString& answer) { passwordAnswered(sentPassword, answer); });
}

void AccountChanges::send(const QString& url, std::function<void(const QString& answer)> answered)
{
    // Set before the request starts and cleared only by finish, which every branch of both answer
    // handlers reaches.
    m_pending = true;
    emit pendingChanged(true);
    runInBackground(
        this, [url] { return httpGet(url, QString()); }, std::move(answered));
}

// The account changes before the report is shown, so nothing is lost
// whatever happens while the box waits.
void AccountChanges::phoneAnswered(const QString& newPhone, const QString& answer)
{
    const QString result = resultOf(answer);
    if (result != QLatin1String("0"))
        return finish(messageFor(kChangePhoneMessages, result, "未知错误，请联系客服"), false);
    // The record is updated before registerAgain, which reads the number from it; the old
    // registration is dropped first.
    m_mainWindow.accountRecord().phone = newPhone;
    linphoneUnregister();
    writeConfigValue(QStringLiteral("user"), newPhone);
    m_mainWindow.startWorker(QString(), QStringLiteral("setUserName"));
    registerAgain();
    finish(QStringLiteral("绑定成功"), true);
}

void AccountChanges::passwordAnswered(const QString& newPassword, const QString& answer)
{
    const QString result = resultOf(answer);
    if (result != QLatin1String("0"))
        return finish(messageFor(kChangePwdMessages, result, "未知错误"), false);
    // A password the user chose not to keep is not stored now either.
    if (!configValue(QStringLiteral("pwd")).isEmpty())
        writeConfigValue(QStringLiteral("pwd"), scramblePassword(newPassword));
    // The in-memory record takes the password that was sent, so registerAgain registers with it.
    m_mainWindow.accountRecord().password = newPassword;
    linphoneUnregister();
    registerAgain();
    finish(QStringLiteral("密码修改成功"), true);
}

void AccountChanges::registerAgain()
{
    const AccountRecord& account = m_mainWindow.accountRecord();
    linphoneRegister(toAnsi(account.phone).constData(), toAnsi(account.password).constData(), true);
}

void AccountChanges::finish(const QString& report, bool changed)
{
    // Pending is cleared before the box, so the change buttons come back while the report is still
    // on screen.
    m_pending = false;
    emit pendingChanged(false);
    // showMessage may keep this call open while the box waits; the guard lets accountChanged go
    // out only if this object still exists afterwards.
    QPointer<AccountChanges> alive(this);
    showMessage(nullptr, report);
    if (alive && changed)
        emit accountChanged();
}
