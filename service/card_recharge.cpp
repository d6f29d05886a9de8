/*
 * Serves the card payment endpoint. It checks, in order, the signed subscriber, the request's
 * source, pay type and goods type, the formats of the card number and password, and then the
 * stored card. RechargeStore then credits the balance or buys the package. Each failed check
 * answers a fixed result code, and a forced result for the path overrides all of them.
 */
#include "card_recharge.h"

#include "flat_answer.h"
#include "request_checks.h"

namespace {
// The only client source this service knows.
constexpr char kClientSource[] = "20";
constexpr char kKelvoxCard[] = "98";
constexpr char kBalanceGoods[] = "2";
constexpr char kPackageGoods[] = "1";

struct CardRule
{
    const char* payType;
    std::size_t numberLength;
    std::size_t passwordLength;
};

// Each pay type fixes the exact digit counts that its card number and card password must have.
constexpr CardRule kCardRules[] = {{"29", 17, 18}, {"36", 15, 19}, {kKelvoxCard, 21, 6}};

const CardRule* cardRule(const std::string& payType)
{
    for (const CardRule& rule : kCardRules) {
        if (payType == rule.payType)
            return &rule;
    }
    return nullptr;
}

std::string result(const char* code)
{
    return FlatAnswer(code).toString();
}

int moneyYuan(const std::string& text)
{
    // Allowing at most six digits keeps stoi from overflowing. Any other text gives 0, which pay
    // rejects as an invalid amount.
    return isDigitText(text) && text.size() <= 6 ? std::stoi(text) : 0;
}
} // namespace

CardRecharge::CardRecharge(SqliteDatabase& db)
    : m_accounts(db), m_recharges(db), m_forcedResults(db)
{
}

void CardRecharge::install(httplib::Server& server)
{
    server.Get("/recharge/service/pay.php",
               answering([this](const auto& request) { return pay(request); }, result("-4")));
}

std::string CardRecharge::pay(const httplib::Request& request)
{
    if (const auto forced = m_forcedResults.forPath(request.path))
        return result(forced->c_str());
    const std::string uid = queryValue(request, "uid");
    const auto account =
        hasValidSign(uid, queryValue(request, "sign")) ? m_accounts.byUid(uid) : std::nullopt;
    if (!account)
        return result("-3");
    const std::string payType = queryValue(request, "paytype");
    const std::string goodsType = queryValue(request, "goodstype");
    const CardRule* rule = cardRule(payType);
    // Pay type "98" may only top up the balance, so asking it for a package gives -4.
    if (queryValue(request, "src") != kClientSource || !rule ||
        (goodsType != kBalanceGoods && goodsType != kPackageGoods) ||
        (payType == kKelvoxCard && goodsType != kBalanceGoods))
        return result("-4");
    const int money = moneyYuan(queryValue(request, "money"));
    const MonthlyPackage* package =
        goodsType == kPackageGoods ? RechargeStore::packageForPrice(money) : nullptr;
    if (money <= 0 || (goodsType == kPackageGoods && !package))
        return result("-5");
    const std::string cardNumber = queryValue(request, "cardno");
    if (!isDigitText(cardNumber) || cardNumber.size() != rule->numberLength)
        return result("-6");
    const std::string cardPassword = queryValue(request, "cardpwd");
    if (!isDigitText(cardPassword) || cardPassword.size() != rule->passwordLength)
        return result("-7");
    const auto card = m_recharges.card(cardNumber);
    // A wrong pay type or a wrong password answers the same -8 as an unknown card number.
    if (!card || card->payType != payType || card->password != cardPassword)
        return result("-8");
    if (card->used)
        return result("-4");
    // The amount asked must equal the card's value, so a package is bought only with a card worth
    // exactly its price.
    if (card->valueYuan != money)
        return result("-5");
    const bool redeemed = package ? m_recharges.redeemForPackage(account->uid, *card, *package)
                                  : m_recharges.redeemForBalance(account->uid, *card);
    return result(redeemed ? "0" : "-4");
}
