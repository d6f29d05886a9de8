#include "control_ui.h"
#include "find_value.h"
#include "kvui.h"
#include "message_box.h"
#include "paint_manager_ui.h"
#include "service_url.h"

namespace {

const QString kExpiredText = QStringLiteral("你的帐户已过有效期，请充值！");
const QString kFrozenText = QStringLiteral("你的帐户已被冻结，请联系客服咨询！");
// What a started minute of a network call costs; below it, with no package
// minutes left, the next call cannot be paid.
constexpr double kMinuteCallPrice = 0.10;
const QString kWarningColour = QStringLiteral("#e0524f");

struct MonthlyPackage
{
    const char* package;
    const char* price;
    const char* name;
};

constexpr MonthlyPackage kMonthlyPackages[] = {
    {"product:1", "30", "30元包月 【250分钟】"},
    {"product:18", "50", "50元包月 【590分钟】"},
    {"product:12", "100", "100元包月 【1430分钟】"},
    {"product:13", "300", "300元包月 【4616分钟】"},
};

QString balanceValue(const QString& key, const QString& answer)
{
    return findValue(key, answer, QLatin1Char(','), QLatin1Char(':'));
}

} // namespace

bool KVUI::notifyBalance(Notification& msg)
{
    if (msg.type != QLatin1String("click") || !msg.sender ||
        msg.sender->GetName() != QLatin1String("RemainderMoney")) {
        return false;
    }
    updateRemainderMoney(QString());
    return true;
}

// Empty: asks the service for the balance on a worker, which comes back here
// with the answer; a failed request (empty answer) never comes back.
void KVUI::updateRemainderMoney(const QString& answer)
{
    if (answer.isEmpty()) {
        startWorker(ServiceUrl(Endpoint::AccountApiServer, QStringLiteral("/search_balance"))
                        .add(QStringLiteral("sign"), m_account.sign)
                        .add(QStringLiteral("uid"), m_account.uid)
                        .add(QStringLiteral("pwd"), m_account.password)
                        .toString(),
                    QStringLiteral("updateRemainderMoney"));
        return;
    }
    applyBalanceAnswer(answer);
}

void KVUI::applyBalanceAnswer(const QString& answer)
{
    m_balance.expTime.clear();
    m_balance.effTime.clear();
    m_balance.validate.clear();
    QString text = answer;
    text.remove(QLatin1Char(' '));
    const QString result = balanceValue(QStringLiteral("result"), text);
    CControlUI* money = m_paintManager.FindControl(QStringLiteral("RemainderMoney"));
    if (result != QLatin1String("0") && result != QLatin1String("-10") &&
        result != QLatin1String("-8")) {
        if (money)
            money->SetText(QStringLiteral("查询失败"));
        return;
    }
    m_balance.balance = balanceValue(QStringLiteral("balance"), text);
    m_balance.accountExpired = result == QLatin1String("-8");
    m_balance.accountFrozen = result == QLatin1String("-10");
    m_balance.validate = balanceValue(QStringLiteral("validate"), text);
    m_balance.effTime = balanceValue(QStringLiteral("eff_time"), text);
    m_balance.expTime = balanceValue(QStringLiteral("exp_time"), text);
    const QString package = balanceValue(QStringLiteral("package"), text);
    applyPackage(package, balanceValue(QStringLiteral("month_left_time"), text));
    if (money) {
        if (m_balance.accountExpired)
            money->SetToolTip(kExpiredText);
        else if (m_balance.accountFrozen)
            money->SetToolTip(kFrozenText);
        money->SetText(m_balance.balance);
    }
    showLowBalanceHint(!package.isEmpty() && m_balance.monthLeftTime.toInt() > 0);
    // Every state is applied before a box is shown: answers that arrive while
    // it is open still update the fields.
    if (m_balance.accountExpired)
        showAccountWarning(kExpiredText);
    else if (m_balance.accountFrozen)
        showAccountWarning(kFrozenText);
}

void KVUI::applyPackage(const QString& package, const QString& monthLeftTime)
{
    CControlUI* packageLayout = m_paintManager.FindControl(QStringLiteral("packageLayout"));
    if (package.isEmpty()) {
        if (packageLayout)
            packageLayout->SetText(QStringLiteral("无包月套餐"));
        return;
    }
    m_balance.monthLeftTime = monthLeftTime;
    for (const MonthlyPackage& known : kMonthlyPackages) {
        if (package == QLatin1String(known.package)) {
            m_balance.packagePrice = QString::fromLatin1(known.price);
            m_balance.packageName = QString::fromUtf8(known.name);
        }
    }
    if (packageLayout) {
        packageLayout->SetText(QStringLiteral("包月剩") + monthLeftTime + QStringLiteral("分钟"));
        packageLayout->SetToolTip(m_balance.packageName);
    }
}

// The balance turns the warning colour when the next minute of a call could
// not be paid from it and no package minutes are left.
void KVUI::showLowBalanceHint(bool packageMinutesLeft)
{
    CControlUI* money = m_paintManager.FindControl(QStringLiteral("RemainderMoney"));
    if (!money)
        return;
    bool isNumber = false;
    const double balance = m_balance.balance.toDouble(&isNumber);
    const bool low = isNumber && balance < kMinuteCallPrice && !packageMinutesLeft;
    money->SetAttribute(QStringLiteral("textcolor"), low ? kWarningColour : QString());
}

// The box is put up by a call queued to this window, so the balance answer
// that asked for it returns at once; a window gone by then shows none. One
// box at a time, however many refreshes answer meanwhile.
void KVUI::showAccountWarning(const QString& text)
{
    if (m_accountWarningOpen)
        return;
    m_accountWarningOpen = true;
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            QPointer<KVUI> alive = this;
            showMessage(this, text);
            if (alive)
                m_accountWarningOpen = false;
        },
        Qt::QueuedConnection);
}

void KVUI::showUserType()
{
    if (!m_userNameLayout)
        return;
    if (m_account.userType == QLatin1String("0"))
        m_userNameLayout->SetText(m_account.phone + QStringLiteral("体验用户"));
    else if (m_account.userType == QLatin1String("1"))
        m_userNameLayout->SetText(m_account.phone + QStringLiteral("正式用户"));
}

void KVUI::showLocation(int line, const QString& number, const QString& location)
{
    if (line < 0 || line >= kCallLines || m_callLines[line].number != number)
        return;
    m_callLines[line].location = location;
    if (line == m_selectedLine && m_showAddress)
        m_showAddress->SetText(location);
}
