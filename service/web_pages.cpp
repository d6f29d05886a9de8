/*
 * Serves the site's HTML: fixed information pages, plus user-centre pages built per request from
 * the account, call-charge, dial-back and recharge stores, which all share one database. install
 * registers every route on the httplib server. Each page goes through page(), which wraps a title
 * and a body in the shared layout and style. Text from queries or stored records is passed through
 * escapeHtml before it is placed in the markup, while labels come from fixed tables or literals.
 * The user-centre queries first have namedAccount resolve the account and refuse the page when uid
 * and phone disagree.
 */
#include "web_pages.h"

#include "request_checks.h"

#include <map>

namespace {
constexpr char kHtml[] = "text/html; charset=utf-8";

// Works byte by byte, so UTF-8 sequences pass unchanged and only the five markup characters are
// replaced; for example "a<b" becomes "a&lt;b" and an empty string stays empty.
std::string escapeHtml(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// Inserts title and body as given, and the title appears twice, in the title element and in the
// heading. Callers must therefore pass markup that is already escaped.
std::string page(const std::string& title, const std::string& body)
{
    return R"(<!DOCTYPE html>
<html lang="zh-CN"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>)" + title +
           R"( - Kelvox网络电话</title>
<style>
body{margin:0;font-family:"Noto Sans CJK SC","WenQuanYi Micro Hei",sans-serif;color:#3d5535;background:#ffffff;font-size:14px}
header{background:#146966;color:#ffffff;padding:10px 12px;font-size:16px}
header a{color:#ffffff;text-decoration:none}
main{padding:12px;line-height:1.7}
h1{color:#339999;font-size:18px;margin:4px 0 10px}
a{color:#009999}
table{display:block;max-width:100%;overflow-x:auto;border-collapse:collapse}
th,td{border-bottom:1px solid #e3ecec;padding:4px 6px;text-align:left;white-space:nowrap}
th{color:#009999;background:#eaf6f6}
.note{color:#808080;font-size:12px}
.button{display:inline-block;background:#009999;color:#ffffff;padding:6px 18px;border-radius:4px;text-decoration:none}
.button:hover{background:#00a8a8}
</style></head><body>
<header><a href="/">Kelvox网络电话</a></header>
<main><h1>)" +
           title + "</h1>\n" + body + "\n</main></body></html>\n";
}

// One fixed route; the body is raw markup and is not escaped.
struct StaticPage
{
    const char* path;
    const char* title;
    const char* body;
};

const StaticPage kStaticPages[] = {
    {"/", "欢迎使用Kelvox网络电话",
     R"(<p>用电脑拨打全国手机和固定电话，按分钟计费，通话清晰，资费低廉。</p>
<p><a class="button" href="/pcphone/TariffDescription.html">查看资费</a>
<a class="button" href="/pcphone/RechargeDescription.html">如何充值</a></p>
<p class="note">新用户在软电话登录窗口点“注册”即可开户，注册后赠送5元体验话费。</p>)"},
    {"/pcphone/TariffDescription.html", "资费说明",
     R"(<table><tr><th>业务</th><th>资费</th></tr>
<tr><td>拨打国内手机、固定电话</td><td>0.10元/分钟</td></tr>
<tr><td>回拨电话</td><td>0.15元/分钟</td></tr>
<tr><td>会员之间网络通话、聊天</td><td>免费</td></tr></table>
<h1>包月套餐</h1>
<table><tr><th>套餐</th><th>通话时长</th></tr>
<tr><td>30元包月</td><td>250分钟</td></tr><tr><td>50元包月</td><td>590分钟</td></tr>
<tr><td>100元包月</td><td>1430分钟</td></tr><tr><td>300元包月</td><td>4616分钟</td></tr></table>)"},
    {"/pcphone/RechargeDescription.html", "充值说明",
     R"(<p>在软电话的“设置菜单 → 充值”页选择充值方式：</p>
<ul><li>移动充值卡：卡号17位，密码18位；</li><li>联通充值卡：卡号15位，密码19位；</li>
<li>Kelvox卡：卡号21位，密码6位，只能用于帐户充值，没有赠送金额。</li></ul>
<p>也可以选择支付宝、财付通或银联在线支付。充值成功后约2分钟到帐。</p>)"},
    {"/pcphone/friend.html", "推荐好友",
     R"(<p>把Kelvox网络电话推荐给朋友：朋友注册时填写您的手机号码，双方各得5元话费。</p>)"},
    {"/pcphone/aboutKelvox.html", "关于Kelvox",
     R"(<p>Kelvox网络电话是一款电脑软电话，支持直拨、回拨、通讯录、聊天和在线充值。</p>
<p class="note">版本 1.8</p>)"},
    {"/pcphone/kelvoxWebSite.html", "官方网站",
     R"(<p>官方网站提供软件下载、资费查询、充值和客服帮助。</p>
<p><a class="button" href="/">进入首页</a></p>)"},
    {"/pcphone/helpCenter.html", "帮助中心",
     R"(<dl><dt>登录失败怎么办？</dt><dd>请确认手机号码和密码正确，网络连接正常。</dd>
<dt>为什么只能回拨？</dt><dd>体验用户只能使用回拨功能，充值后成为正式用户即可直拨。</dd>
<dt>拨打固定电话要加区号吗？</dt><dd>要，本地和外地固定电话都须加区号。</dd></dl>)"},
    {"/pcphone/preferential.php", "优惠活动",
     R"(<ul><li>充值100元送10元话费。</li><li>包月套餐每月1日自动续订，可随时退订。</li>
<li>会员之间网络通话永久免费。</li></ul>)"},
};

const std::map<std::string, std::string> kPayMethods = {
    {"alipay", "支付宝"}, {"tenpay", "财付通"}, {"ChinaUnionPay", "银联在线支付"}};

const std::map<std::string, std::string> kCardNames = {
    {"29", "移动充值卡"}, {"36", "联通充值卡"}, {"98", "Kelvox卡"}};

// A known code gives its fixed display name; an unknown code is shown as escaped text, so "<x>"
// appears as "&lt;x&gt;".
std::string mapped(const std::map<std::string, std::string>& names, const std::string& key)
{
    const auto found = names.find(key);
    return found == names.end() ? escapeHtml(key) : found->second;
}

// "queued" and "placing" share one label, and every state not listed here, including an empty one,
// falls through to the final label.
const char* dialbackState(const std::string& state)
{
    if (state == "queued" || state == "placing")
        return "正在呼叫";
    if (state == "connected")
        return "已接通";
    if (state == "unanswered")
        return "您未接听";
    if (state == "busy")
        return "对方忙";
    return "未接通";
}

// Splits whole minutes from the rest: 125 gives "2分5秒", while 59 stays "59秒".
std::string durationText(int seconds)
{
    return seconds >= 60 ? std::to_string(seconds / 60) + "分" + std::to_string(seconds % 60) + "秒"
                         : std::to_string(seconds) + "秒";
}

// Starts with the package minutes when there are any, then appends the money part after " + ". The
// money part is also written when the text is still empty, so a call with neither package minutes
// nor charge still shows a zero amount.
std::string costText(const ChargedCall& call)
{
    std::string text;
    if (call.packageMinutes > 0)
        text = "包月" + std::to_string(call.packageMinutes) + "分钟";
    if (call.chargeFen > 0 || text.empty())
        text += (text.empty() ? "" : " + ") + yuanText(call.chargeFen) + "元";
    return text;
}

std::string busyPage()
{
    return page("服务器繁忙", "<p>请稍后再试。</p>");
}
} // namespace

// All four stores are built on the same database handle.
WebPages::WebPages(SqliteDatabase& db)
    : m_accounts(db), m_charges(db), m_dialbacks(db), m_recharges(db)
{
}

void WebPages::install(httplib::Server& server)
{
    // Each static page's HTML is built once here and captured by value, so a request only copies
    // the finished string.
    for (const StaticPage& entry : kStaticPages) {
        const std::string html = page(entry.title, entry.body);
        server.Get(entry.path, [html](const httplib::Request&, httplib::Response& response) {
            response.set_content(html, kHtml);
        });
    }
    // busyPage() is computed once at install time and handed to answering together with the
    // content type.
    server.Get(
        "/usercenter/mobile_callsearch.php",
        answering([this](const auto& request) { return callSearch(request); }, busyPage(), kHtml));
    server.Get(
        "/usercenter/mobile_chargelog.php",
        answering([this](const auto& request) { return chargeLog(request); }, busyPage(), kHtml));
    server.Get(
        "/pay/paycenter.php",
        answering([this](const auto& request) { return payCenter(request); }, busyPage(), kHtml));
    // Only 404 responses get the not-found page; any other status is left untouched.
    server.set_error_handler([](const httplib::Request&, httplib::Response& response) {
        if (response.status == 404)
            response.set_content(page("页面不存在", "<p>您访问的页面不存在。</p>"), kHtml);
    });
}

std::optional<Account> WebPages::namedAccount(const httplib::Request& request)
{
    // The account is looked up by uid alone, and the phone in the query must then match its stored
    // phone exactly; no account or a mismatch gives nullopt.
    const auto account = m_accounts.byUid(queryValue(request, "uid"));
    if (!account || account->phone != queryValue(request, "phone"))
        return std::nullopt;
    return account;
}

std::string WebPages::callSearch(const httplib::Request& request)
{
    const auto account = namedAccount(request);
    if (!account)
        return page("通话查询", "<p>帐户信息不符，请重新登录后再查询。</p>");
    std::string calls;
    // Calls of kind "dialback" are labelled as dial-back and every other kind as direct; the time
    // and called number come from storage and are escaped.
    for (const ChargedCall& call : m_charges.history(account->uid))
        calls += "<tr><td>" + escapeHtml(call.time) + "</td><td>" + escapeHtml(call.called) +
                 "</td><td>" + (call.kind == "dialback" ? "回拨" : "直拨") + "</td><td>" +
                 durationText(call.seconds) + "</td><td>" + costText(call) + "</td></tr>";
    std::string dialbacks;
    for (const Dialback& call : m_dialbacks.history(account->uid))
        dialbacks += "<tr><td>" + escapeHtml(call.requested) + "</td><td>" +
                     escapeHtml(call.called) + "</td><td>" + dialbackState(call.state) +
                     "</td></tr>";
    std::string body =
        "<p>帐户 " + escapeHtml(account->phone) + " 的通话（会员之间通话免费，不列出）：</p>";
    // With no charged calls a short notice replaces the table; the dial-back table below is added
    // only when there are dial-back requests.
    body += calls.empty() ? "<p>暂无通话记录。</p>"
                          : "<table><tr><th>时间</th><th>号码</th><th>方式</th><th>时长</th>"
                            "<th>费用</th></tr>" +
                                calls + "</table>";
    if (!dialbacks.empty())
        body += "<h1>回拨请求</h1><table><tr><th>时间</th><th>被叫号码</th><th>状态</th></tr>" +
                dialbacks + "</table>";
    return page("通话查询", body);
}

std::string WebPages::chargeLog(const httplib::Request& request)
{
    const auto account = namedAccount(request);
    if (!account)
        return page("充值记录", "<p>帐户信息不符，请重新登录后再查询。</p>");
    std::string rows;
    // A goodsType of "1" marks a package and anything else an account recharge; the card type is
    // named through kCardNames.
    for (const RechargeRecord& record : m_recharges.history(account->uid))
        rows += "<tr><td>" + escapeHtml(record.time) + "</td><td>" +
                mapped(kCardNames, record.payType) + "</td><td>" +
                (record.goodsType == "1" ? "包月套餐" : "帐户充值") + "</td><td>" +
                std::to_string(record.moneyYuan) + "元</td></tr>";
    // The balance is shown even when the account has no recharges.
    const std::string balance = "<p>当前余额：" + yuanText(account->balanceFen) + "元</p>";
    if (rows.empty())
        return page("充值记录", balance + "<p>暂无充值记录。</p>");
    return page("充值记录", balance +
                                "<table><tr><th>时间</th><th>方式</th><th>类型</th>"
                                "<th>金额</th></tr>" +
                                rows + "</table>");
}

std::string WebPages::payCenter(const httplib::Request& request)
{
    // No account is looked up here: the page only echoes the query's phone, amount and pay method,
    // escaped, and a recharge_type of "1" selects the package label.
    const std::string kind = queryValue(request, "recharge_type") == "1" ? "包月套餐" : "帐户充值";
    const std::string body =
        "<table><tr><td>充值号码</td><td>" + escapeHtml(queryValue(request, "phone")) +
        "</td></tr><tr><td>充值类型</td><td>" + kind + "</td></tr><tr><td>金额</td><td>" +
        escapeHtml(queryValue(request, "money")) + "元</td></tr><tr><td>支付方式</td><td>" +
        mapped(kPayMethods, queryValue(request, "payType")) +
        "</td></tr></table>"
        "<p class=\"note\">本服务是本机演示服务，不连接在线支付平台；请在软电话中用充值卡充值，"
        "演示充值卡见说明文档。</p>";
    return page("支付中心", body);
}
