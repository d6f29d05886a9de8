/*
 * The recharge page turns the user's choices in the menu into one of two outcomes: a web payment
 * opened in the desktop browser, or a prepaid card sent to the pay service, whose answer is
 * reported in a message box. lookUpControls must run after the page's skin was added to the menu,
 * because the later steps use the control pointers it caches and skip any that are null. select
 * reacts to option clicks by showing, hiding and enabling controls. doRecharge then reads the
 * payment choice and the purchase and, for a card, checks it against a per-type rule table before
 * sending. The answer and the later balance refreshes are tied to the main window, not to the
 * menu.
 */
#include "recharge_page.h"

#include "button_request.h"
#include "edit_ui.h"
#include "find_value.h"
#include "kvui.h"
#include "message_box.h"
#include "option_ui.h"
#include "program_version.h"
#include "service_url.h"
#include "shell.h"
#include "window_impl_base.h"

#include <QTimer>
#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace {

// readPurchase treats this text like an empty amount, so a user who never typed an amount gets the
// missing-amount message.
const QString kAmountPlaceholder = QStringLiteral("请输入充值金额");
// The value m_payMethod takes for every card option; doRecharge compares against it to choose
// between sending a card and opening the pay centre.
const QString kCardPayment = QStringLiteral("car");
// Goods types sent as goodstype or recharge_type; checkCard compares against kBalanceGoods to
// refuse a package bought with the kelvox card.
const QString kBalanceGoods = QStringLiteral("2");
const QString kPackageGoods = QStringLiteral("1");
const QString kKelvoxCardType = QStringLiteral("98");
// Sent as the "v" parameter of each card request.
const QString kVersion = QString::fromLatin1(kProgramVersion);

// A taken card is credited by the card service in its own time (its answer
// names two minutes): the balance is asked again shortly and once more then.
constexpr int kFirstRefreshMs = 3000;
constexpr int kLateRefreshMs = 120000;

// One card kind: the option control's name, the type stored as that option's user data and sent as
// paytype, the name used in refusal texts, and the exact digit counts checkCard requires of the
// number and the password.
struct CardRule
{
    const char* option;
    const char* type;
    const char* name;
    int numberLength;
    int passwordLength;
};

// The option names and types are distinct, so each lookup finds at most one entry; for example, a
// 15-digit number with a 19-digit password fits only type "36".
constexpr CardRule kCardRules[] = {
    {"mobileCard", "29", "移动卡", 17, 18},
    {"unicomCard", "36", "联通卡", 15, 19},
    {"kelvoxCard", "98", "Kelvox卡", 21, 6},
};

// A linear search that returns null for an unknown name: select then tries the other option names,
// and readPaymentChoice treats the option as a web payment.
const CardRule* cardRuleByOption(const QString& option)
{
    for (const CardRule& rule : kCardRules) {
        if (option == QLatin1String(rule.option))
            return &rule;
    }
    return nullptr;
}

// Null for an empty or unknown type, which checkCard refuses with its choose-a-card-type message.
const CardRule* cardRuleByType(const QString& type)
{
    for (const CardRule& rule : kCardRules) {
        if (type == QLatin1String(rule.type))
            return &rule;
    }
    return nullptr;
}

struct ResultMessage
{
    const char* result;
    const char* text;
};

// Result codes of the card service; any other code, including the empty one found when the answer
// has no "result" key, gets the generic failure text.
constexpr ResultMessage kCardMessages[] = {
    {"0", "提交成功正在处理中，请在2分钟以后查询余额！如果查询未到帐，请联系客服"},
    {"-3", "充值帐号错误！"},
    {"-4", "提交失败！"},
    {"-5", "充值金额错误！"},
    {"-6", "充值卡号格式错误！"},
    {"-7", "充值密码格式错误！"},
    {"-8", "充值卡号或者密码错误！"},
};

QString cardMessage(const QString& result)
{
    for (const ResultMessage& entry : kCardMessages) {
        if (result == QLatin1String(entry.result))
            return QString::fromUtf8(entry.text);
    }
    return QStringLiteral("提交失败，请核实后再提交！");
}

// An exact, case-sensitive comparison with each name.
bool isOneOf(const QString& name, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(),
                       [&name](const char* known) { return name == QLatin1String(known); });
}

// The refreshes belong to the main window: they come whether or not the menu
// is still open.
void scheduleBalanceRefresh(KVUI& window)
{
    // The main window is each timer's context object, so a refresh is dropped if that window is
    // destroyed first; a successful card thus asks for the balance at 3 s and at 120 s.
    for (int delay : {kFirstRefreshMs, kLateRefreshMs})
        QTimer::singleShot(delay, &window, [&window] { window.updateRemainderMoney(QString()); });
}

// The card service's answer, reported whether or not the menu that sent the
// card is still open.
void cardAnswered(KVUI& window, const QString& answer)
{
    // For example, {"result":"-8"} loses its braces and quotes, splits into the pair result:-8 and
    // yields "-8", the text for a wrong card number or password.
    const QString result =
        findValue(QStringLiteral("result"), answer, QLatin1Char(','), QLatin1Char(':'));
    if (result == QLatin1String("0"))
        scheduleBalanceRefresh(window);
    // Shown with no parent, so the report does not depend on the menu still being open.
    showMessage(nullptr, cardMessage(result));
}

} // namespace

// The menu is held by reference, so the page must not outlive it; the main window is held through
// a QPointer, which becomes null once that window is destroyed.
RechargePage::RechargePage(WindowImplBase& menu, QPointer<KVUI> mainWindow)
    : m_menu(menu), m_mainWindow(std::move(mainWindow))
{
}

void RechargePage::lookUpControls()
{
    CPaintManagerUI& controls = m_menu.paintManager();
    m_forAccount = controls.FindControl<COptionUI>(QStringLiteral("rechargeForAccount"));
    m_forMonth = controls.FindControl<COptionUI>(QStringLiteral("rechargeForMonth"));
    m_amount = controls.FindControl<CEditUI>(QStringLiteral("rechargeNum"));
    m_cardNum = controls.FindControl<CEditUI>(QStringLiteral("cardNum"));
    m_cardPwd = controls.FindControl<CEditUI>(QStringLiteral("cardpwd"));
    m_submit = controls.FindControl(QStringLiteral("submitToRechargeNum"));
    // Each card option carries its type as user data, which readPaymentChoice later copies into
    // m_cardType.
    for (const CardRule& rule : kCardRules) {
        if (CControlUI* option = controls.FindControl(QString::fromLatin1(rule.option)))
            option->SetUserData(QString::fromLatin1(rule.type));
    }
    // The package amounts start hidden, so the amount field is the only purchase input shown until
    // the monthly package is chosen.
    if (CControlUI* packages = controls.FindControl(QStringLiteral("COforMonthLayout")))
        packages->SetVisible(false);
}

void RechargePage::select(const QString& optionName)
{
    if (optionName == QLatin1String("rechargeForAccount")) {
        chooseKindOfPurchase(false);
    } else if (optionName == QLatin1String("rechargeForMonth")) {
        chooseKindOfPurchase(true);
    } else if (const CardRule* rule = cardRuleByOption(optionName)) {
        // Only the kelvox card's type yields true, which restricts the kind of purchase.
        chooseCard(QLatin1String(rule->type) == kKelvoxCardType);
    } else if (isOneOf(optionName, {"alipay", "tenpay", "ChinaUnionPay"})) {
        chooseWebPayment();
    } else if (isOneOf(optionName, {"monthNum30", "monthNum50", "monthNum100", "monthNum300"})) {
        // Drops the prefix: "monthNum100" leaves "100". The value stays when the user switches to
        // balance, but readPurchase uses it only while the monthly package is selected.
        m_packageAmount = optionName.mid(int(std::strlen("monthNum")));
    }
}

void RechargePage::chooseKindOfPurchase(bool monthlyPackage)
{
    CPaintManagerUI& controls = m_menu.paintManager();
    CControlUI* amount = controls.FindControl(QStringLiteral("cartMoneyLayout"));
    CControlUI* packages = controls.FindControl(QStringLiteral("COforMonthLayout"));
    if (amount)
        amount->SetVisible(!monthlyPackage);
    if (!packages)
        return;
    if (monthlyPackage)
        packages->SetAttribute(QStringLiteral("pos"), QStringLiteral("104, 275, 354, 300"));
    packages->SetVisible(monthlyPackage);
}

void RechargePage::chooseCard(bool kelvoxCard)
{
    if (kelvoxCard && m_forMonth) {
        // A kelvox card only tops up the balance: the page must never show
        // package amounts with no kind of purchase chosen.
        if (m_forMonth->IsSelected() && m_forAccount)
            m_forAccount->Selected(true);
        m_forMonth->Selected(false);
        m_forMonth->SetEnabled(false);
        showMessage(&m_menu, QStringLiteral("温馨提示：Kelvox卡充值没有赠送金额!!!"));
    } else if (m_forMonth) {
        m_forMonth->SetEnabled(true);
    }
    // Every card kind takes a number and a password, so both fields are enabled again after a web
    // payment disabled them.
    setEnabled("cardNum", true);
    setEnabled("cardpwd", true);
}

void RechargePage::chooseWebPayment()
{
    if (m_forMonth)
        m_forMonth->SetEnabled(true);
    // Web payments take no card details; picking a card later re-enables these fields through
    // chooseCard.
    setEnabled("cardNum", false);
    setEnabled("cardpwd", false);
}

void RechargePage::setEnabled(const char* name, bool enabled)
{
    if (CControlUI* control = m_menu.paintManager().FindControl(QString::fromLatin1(name)))
        control->SetEnabled(enabled);
}

void RechargePage::clearAmountPlaceholder()
{
    if (m_amount && m_amount->GetText() == kAmountPlaceholder)
        m_amount->SetText(QString());
}

void RechargePage::doRecharge()
{
    // Empty when the control is missing, which checkCard then refuses.
    const QString cardNo = m_cardNum ? m_cardNum->GetText() : QString();
    const QString cardPwd = m_cardPwd ? m_cardPwd->GetText() : QString();
    readPaymentChoice();
    QString goodsType;
    QString money;
    // The purchase is checked before the payment method, so a missing amount is reported first.
    if (!readPurchase(goodsType, money))
        return;
    if (m_payMethod.isEmpty())
        return showMessage(nullptr, QStringLiteral("请选择充值类型!"));
    // A web payment gets no card checks and needs no account uid.
    if (m_payMethod != kCardPayment)
        return openPayCentre(goodsType, money);
    // checkCard returning true also means the main window still exists and has a uid, which
    // sendCard relies on.
    if (checkCard(goodsType, cardNo, cardPwd))
        sendCard(goodsType, money, cardNo, cardPwd);
}

void RechargePage::readPaymentChoice()
{
    // Every selected option overwrites the fields, so the last one in group order decides; with
    // none selected, m_payMethod and m_cardType keep their earlier values.
    for (COptionUI* option : m_menu.paintManager().GetOptionGroup(QStringLiteral("carts"))) {
        if (!option->IsSelected())
            continue;
        // A card option is known by its name in the rule table; its type comes from the user data
        // set in lookUpControls.
        if (cardRuleByOption(option->GetName())) {
            m_cardType = option->GetUserData();
            m_payMethod = kCardPayment;
        } else {
            m_payMethod = option->GetName();
        }
    }
}

bool RechargePage::readPurchase(QString& goodsType, QString& money)
{
    // Balance is tested first, so it wins if both kinds of purchase are selected.
    if (m_forAccount && m_forAccount->IsSelected()) {
        goodsType = kBalanceGoods;
        money = m_amount ? m_amount->GetText() : QString();
    } else if (m_forMonth && m_forMonth->IsSelected()) {
        goodsType = kPackageGoods;
        if (m_packageAmount.isEmpty()) {
            showMessage(nullptr, QStringLiteral("请选择充值金额"));
            return false;
        }
        money = m_packageAmount;
    } else {
        showMessage(nullptr, QStringLiteral("请选择充值方式"));
        return false;
    }
    // The placeholder counts as no amount at all.
    if (money.isEmpty() || money == kAmountPlaceholder) {
        showMessage(nullptr, QStringLiteral("请输入充值金额!"));
        return false;
    }
    // Only digits pass: "50" is accepted while "50.5" and "-5" are refused; no bound is checked
    // here, so "0" passes.
    if (!isDigits(money)) {
        showMessage(nullptr, QStringLiteral("您输入的充值金额有非法字符!"));
        return false;
    }
    return true;
}

bool RechargePage::checkCard(const QString& goodsType, const QString& cardNo,
                             const QString& cardPwd)
{
    const CardRule* rule = cardRuleByType(m_cardType);
    QString refusal;
    if (!rule) {
        refusal = QStringLiteral("请选择充值卡类型");
    } else if (m_cardType == kKelvoxCardType && goodsType != kBalanceGoods) {
        showMessage(&m_menu, QStringLiteral("Kelvox卡只能用于帐户充值！"));
        return false;
    } else if (cardNo.isEmpty() || !isDigits(cardNo)) {
        refusal = QStringLiteral("请输入充值卡卡号");
    } else if (cardNo.size() != rule->numberLength) {
        refusal = QStringLiteral("%1的卡号长度为%2位数，请重新输入!")
                      .arg(QString::fromUtf8(rule->name))
                      .arg(rule->numberLength);
    } else if (cardPwd.isEmpty()) {
        refusal = QStringLiteral("请输入充值卡密码");
    } else if (cardPwd.size() != rule->passwordLength) {
        refusal = QStringLiteral("%1的密码长度为%2位数，请重新输入!")
                      .arg(QString::fromUtf8(rule->name))
                      .arg(rule->passwordLength);
    } else if (!isDigits(cardPwd)) {
        refusal = QStringLiteral("充值卡密码含有非法字符!");
    }
    if (!refusal.isEmpty()) {
        showMessage(nullptr, refusal);
        return false;
    }
    // Returns false without any message when the main window is gone or has no uid, so nothing is
    // sent.
    return m_mainWindow && !m_mainWindow->accountRecord().uid.isEmpty();
}

// The payment itself happens in the browser; the program does not see it.
void RechargePage::openPayCentre(const QString& goodsType, const QString& money)
{
    // The phone is empty once the main window is gone, but the pay centre still opens.
    const QString phone = m_mainWindow ? m_mainWindow->accountRecord().phone : QString();
    // payType is the selected option's name, such as "alipay"; the payment's outcome never reaches
    // the program.
    openUrl(ServiceUrl(Endpoint::WebSite, QStringLiteral("/pay/paycenter.php"))
                .add(QStringLiteral("recharge_type"), goodsType)
                .add(QStringLiteral("money"), money)
                .add(QStringLiteral("phone"), phone)
                .add(QStringLiteral("payType"), m_payMethod)
                .toString());
}

void RechargePage::sendCard(const QString& goodsType, const QString& money, const QString& cardNo,
                            const QString& cardPwd)
{
    // Dereferenced without a check because checkCard has already confirmed the main window exists.
    const AccountRecord& account = m_mainWindow->accountRecord();
    const QString url = ServiceUrl(Endpoint::PayServer, QStringLiteral("/recharge/service/pay.php"))
                            .add(QStringLiteral("src"), QStringLiteral("20"))
                            .add(QStringLiteral("uid"), account.uid)
                            .add(QStringLiteral("paytype"), m_cardType)
                            .add(QStringLiteral("goodstype"), goodsType)
                            .add(QStringLiteral("money"), money)
                            .add(QStringLiteral("cardno"), cardNo)
                            .add(QStringLiteral("cardpwd"), cardPwd)
                            .add(QStringLiteral("sign"), account.sign)
                            .add(QStringLiteral("pv"), QStringLiteral("pc"))
                            .add(QStringLiteral("v"), kVersion)
                            .toString();
    // The callback captures the main window rather than the page, so the answer is handled through
    // cardAnswered independently of the page.
    requestWithButton(
        &m_menu, m_submit, m_mainWindow.data(), url,
        [window = m_mainWindow.data()](const QString& answer) { cardAnswered(*window, answer); });
}
