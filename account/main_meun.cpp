/*
 * Runs the account menu: a tabbed window showing the main window's account and balance, forms to
 * change the bound number and password, web pages and a recharge tab. InitWindow builds pages from
 * skin files into named containers, then finds the controls inside them. Selecting an option
 * switches tabs, web options also navigate the browser, and any other option goes to the recharge
 * part. Changes go to the main window's shared AccountChanges, whose signals keep the two submit
 * buttons in step and close the menu after a success.
 */
#include "main_meun.h"

#include "account_changes.h"
#include "container_ui.h"
#include "dialog_builder.h"
#include "edit_ui.h"
#include "find_value.h"
#include "kvui.h"
#include "message_box.h"
#include "option_ui.h"
#include "service_url.h"
#include "tab_layout_ui.h"
#include "web_browser_ui.h"

#include <algorithm>

namespace {

// The pages the browser shows, by option name: user-centre pages carry the
// account, information pages are static.
struct WebPage
{
    const char* option;
    Endpoint endpoint;
    const char* path;
    bool userCentre;
};

// Searched in order by option name; user-centre entries get phone and uid appended in openWebPage.
constexpr WebPage kWebPages[] = {
    {"single_search", Endpoint::WebSite, "/usercenter/mobile_callsearch.php", true},
    {"recharge_search", Endpoint::WebSite, "/usercenter/mobile_chargelog.php", true},
    {"RechargeDescription", Endpoint::WapServer, "/pcphone/RechargeDescription.html", false},
    {"TariffDescription", Endpoint::WapServer, "/pcphone/TariffDescription.html", false},
    {"recommentFriend", Endpoint::WapServer, "/pcphone/friend.html", false},
    {"aboutKelvox", Endpoint::WapServer, "/pcphone/aboutKelvox.html", false},
    {"kelvoxWebSite", Endpoint::WapServer, "/pcphone/kelvoxWebSite.html", false},
    {"helpCenter", Endpoint::WapServer, "/pcphone/helpCenter.html", false},
};

// Null for an option not in kWebPages, which notifySelect then passes to the recharge part.
const WebPage* webPageOf(const QString& option)
{
    for (const WebPage& page : kWebPages) {
        if (option == QLatin1String(page.option))
            return &page;
    }
    return nullptr;
}

// Pages of their own files that no option shows (every web option shows the
// browser page "web.xml"), built at start with a message when one fails.
const char* const kInformationPages[][2] = {
    {"single_search.xml", "tab_single_search"},
    {"TariffDescription.xml", "tab_TariffDescription"},
    {"RechargeDescription.xml", "tab_RechargeDescription"},
    {"aboutKelvox.xml", "tab_aboutKelvox"},
    {"kelvoxWebSite.xml", "tab_kelvoxWebSite"},
    {"recharge_search.xml", "tab_recharge_search"},
    {"web.xml", "tab_web"},
};

// "config.conf" splits on "," and "=", and its lookup drops braces, brackets
// and double quotes.
bool breaksSettings(const QString& value)
{
    // Any one of these characters rejects the value, so "ab,c" or "p=1" is refused while "abc12"
    // passes.
    static const QString kUnkeepable = QStringLiteral(",={}[]\"");
    return std::any_of(value.begin(), value.end(), [](QChar c) { return kUnkeepable.contains(c); });
}

} // namespace

// The recharge part is given this menu and the main window, and as a member it lives as long as
// the menu.
MainMeun::MainMeun(KVUI& mainWindow) : m_mainWindow(&mainWindow), m_recharge(*this, &mainWindow) {}

void MainMeun::InitWindow()
{
    if (CControlUI* title = m_paintManager.FindControl(QStringLiteral("mainTitle")))
        title->SetText(QStringLiteral("菜单"));
    // The tab layout and user label come from the menu's own skin, so showAccount can fill them at
    // once.
    m_tabs = m_paintManager.FindControl<CTabLayoutUI>(QStringLiteral("MeunTabLayoutUI"));
    m_userText = m_paintManager.FindControl(QStringLiteral("meun_user_text"));
    showAccount();

    // The change forms are built into their containers before their edits are looked up, since
    // those edits exist only inside the added pages.
    addPage(QStringLiteral("changmobile.xml"), QStringLiteral("TabCentOfchangeMobile"));
    addPage(QStringLiteral("changepwd.xml"), QStringLiteral("TabCentOfchangepwd"));
    for (const auto& page : kInformationPages)
        addTabFromXml(QString::fromLatin1(page[0]), QString::fromLatin1(page[1]));
    m_web = m_paintManager.FindControl<CWebBrowserUI>(QStringLiteral("Web"));
    m_oldPwd = m_paintManager.FindControl<CEditUI>(QStringLiteral("oldPwd"));
    m_newPwd1 = m_paintManager.FindControl<CEditUI>(QStringLiteral("newpwd1"));
    m_newPwd2 = m_paintManager.FindControl<CEditUI>(QStringLiteral("newpwd2"));
    // Connects only after the edits are found, and sets the buttons from the current pending
    // state.
    followAccountChanges();

    // The recharge page is added before lookUpControls so that its controls can be found.
    addPage(QStringLiteral("Meun_TabRechargeFare.xml"), QStringLiteral("TabRechargeFare"));
    m_recharge.lookUpControls();
    // Opens on the information tab; openMainMeun may then select another option.
    if (m_tabs)
        m_tabs->SelectItem(kInfoTab);
}

// What the main window last learnt of the account; the page does not follow
// later balance answers.
void MainMeun::showAccount()
{
    if (!m_mainWindow)
        return;
    const BalanceInfo& balance = m_mainWindow->balanceInfo();
    const auto show = [this](const char* name, const QString& text) {
        if (CControlUI* control = m_paintManager.FindControl(QString::fromLatin1(name)))
            control->SetText(text);
    };
    if (m_userText)
        m_userText->SetText(m_mainWindow->accountRecord().phone);
    show("meun_balance", balance.balance);
    show("balanceValidate", balance.validate);
    // Expired is checked before frozen, so an account that is both shows as expired.
    show("balance_state", balance.accountExpired  ? QStringLiteral("已过期")
                          : balance.accountFrozen ? QStringLiteral("已冻结")
                                                  : QStringLiteral("正常"));
    // Without a package name the whole package block is hidden rather than filled with empty text.
    if (!balance.packageName.isEmpty()) {
        show("packageSetMeal", balance.packageName);
        show("month_left_time", balance.monthLeftTime + QStringLiteral("分钟"));
        show("packageDate", balance.expTime);
    } else if (CControlUI* package =
                   m_paintManager.FindControl(QStringLiteral("packageInfoLayout"))) {
        package->SetVisible(false);
    }
}

bool MainMeun::addPage(const QString& skinFile, const QString& containerName)
{
    auto* container = m_paintManager.FindControl<CContainerUI>(containerName);
    // No page is built when the container is missing, and false covers both that case and a failed
    // build.
    CControlUI* page = container ? CDialogBuilder().Create(skinFile) : nullptr;
    if (!page)
        return false;
    page->SetAttribute(QStringLiteral("pos"), QStringLiteral("0,0,390,390"));
    container->Add(page);
    return true;
}

// Unlike addPage, it reports each failure in a message box; an empty file or container name is
// reported before any lookup.
void MainMeun::addTabFromXml(const QString& skinFile, const QString& containerName)
{
    if (skinFile.isEmpty())
        return showMessage(nullptr, QStringLiteral("xml文件名为空"));
    if (containerName.isEmpty())
        return showMessage(nullptr, QStringLiteral("布局控件名为空"));
    if (!addPage(skinFile, containerName))
        showMessage(nullptr, QStringLiteral("从XML文件创建布局失败"));
}

void MainMeun::Notify(Notification& msg)
{
    // A message with no sender gets an empty name, which matches no control.
    const QString name = msg.sender ? msg.sender->GetName() : QString();
    if (msg.type == QLatin1String("click"))
        notifyClick(name);
    else if (msg.type == QLatin1String("selectchanged"))
        notifySelect(name);
    else if (msg.type == QLatin1String("setfocus") && name == QLatin1String("rechargeNum"))
        m_recharge.clearAmountPlaceholder();
}

void MainMeun::notifyClick(const QString& name)
{
    if (name == QLatin1String("closebtn"))
        closeMenu();
    else if (name == QLatin1String("minbtn"))
        Minimize();
    else if (name == QLatin1String("maxbtn"))
        toggleMaximized(true);
    else if (name == QLatin1String("restorebtn"))
        toggleMaximized(false);
    else if (name == QLatin1String("save_changeBtn"))
        doChangePhone();
    else if (name == QLatin1String("submitChangepwdBtn"))
        doChangePwd();
    else if (name == QLatin1String("submitToRechargeNum"))
        m_recharge.doRecharge();
}

void MainMeun::toggleMaximized(bool maximize)
{
    if (maximize)
        Maximize();
    else
        Restore();
    // Shows only the button that undoes the current state: maximizing hides maxbtn and shows
    // restorebtn.
    if (CControlUI* maxButton = m_paintManager.FindControl(QStringLiteral("maxbtn")))
        maxButton->SetVisible(!maximize);
    if (CControlUI* restoreButton = m_paintManager.FindControl(QStringLiteral("restorebtn")))
        restoreButton->SetVisible(maximize);
}

void MainMeun::notifySelect(const QString& name)
{
    // Without a tab layout no selection is acted on, recharge options included.
    if (!m_tabs)
        return;
    if (name == QLatin1String("myInfoOption")) {
        m_tabs->SelectItem(kInfoTab);
    } else if (name == QLatin1String("changMobil")) {
        m_tabs->SelectItem(kChangeMobileTab);
    } else if (name == QLatin1String("changePwd")) {
        m_tabs->SelectItem(kChangePwdTab);
    } else if (name == QLatin1String("recharge_fare")) {
        m_tabs->SelectItem(kRechargeTab);
    } else if (webPageOf(name)) {
        m_tabs->SelectItem(kWebTab);
        openWebPage(name);
    } else {
        m_recharge.select(name);
    }
}

void MainMeun::openWebPage(const QString& optionName)
{
    if (!m_web)
        return;
    // Auto navigation is switched on even for an option with no page, which then leaves the
    // browser as it was.
    m_web->SetAutoNavigation(true);
    const WebPage* page = webPageOf(optionName);
    if (!page || !m_mainWindow)
        return;
    ServiceUrl url(page->endpoint, QString::fromLatin1(page->path));
    if (page->userCentre) {
        const AccountRecord& account = m_mainWindow->accountRecord();
        url.add(QStringLiteral("phone"), account.phone).add(QStringLiteral("uid"), account.uid);
    }
    m_web->NavigateUrl(url.toString());
}

void MainMeun::refuse(const QString& text, CEditUI* field)
{
    showMessage(nullptr, text);
    if (field)
        field->SetFocus();
}

void MainMeun::doChangePhone()
{
    auto* field = m_paintManager.FindControl<CEditUI>(QStringLiteral("newmobile"));
    const QString newPhone = field ? field->GetText() : QString();
    // The number is checked only for being present and all digits; the service reports any other
    // fault.
    if (newPhone.isEmpty())
        return showMessage(nullptr, QStringLiteral("请输入新手机号码"));
    // Anything but digits could never be a number and would break "config.conf".
    if (!isDigits(newPhone))
        return showMessage(nullptr, QStringLiteral("新手机号错误"));
    if (!m_mainWindow)
        return;
    // The shared object ignores this while another change is out; the buttons are disabled then
    // anyway.
    AccountChanges::of(*m_mainWindow).changePhone(newPhone);
}

void MainMeun::doChangePwd()
{
    const QString oldPassword = m_oldPwd ? m_oldPwd->GetText() : QString();
    const QString newPassword = m_newPwd1 ? m_newPwd1->GetText() : QString();
    const QString again = m_newPwd2 ? m_newPwd2->GetText() : QString();
    // Checks run in order and stop at the first failure, focusing the field to correct; a mismatch
    // focuses the first new-password edit.
    if (oldPassword.isEmpty())
        return refuse(QStringLiteral("请输入旧的密码"), m_oldPwd);
    if (oldPassword.size() < 5)
        return refuse(QStringLiteral("旧密码长度不能小于5位"), m_oldPwd);
    if (newPassword.isEmpty())
        return refuse(QStringLiteral("请输入新的密码"), m_newPwd1);
    if (newPassword.size() < 5)
        return refuse(QStringLiteral("新密码长度不能小于5位"), m_newPwd1);
    if (again.isEmpty())
        return refuse(QStringLiteral("请输入确认密码"), m_newPwd2);
    if (again != newPassword)
        return refuse(QStringLiteral("输入的新密码不一相同，请重新输入"), m_newPwd1);
    // A password the config cannot hold is refused before anything is sent.
    if (breaksSettings(newPassword))
        return refuse(QStringLiteral("参数错误"), m_newPwd1);
    if (!m_mainWindow)
        return;
    AccountChanges::of(*m_mainWindow).changePassword(oldPassword, newPassword);
}

// The two buttons follow the change out, whichever menu sent it.
void MainMeun::followAccountChanges()
{
    if (!m_mainWindow)
        return;
    AccountChanges& changes = AccountChanges::of(*m_mainWindow);
    // A change sent from an earlier menu may still be out, so the buttons start from isPending.
    enableChangeButtons(!changes.isPending());
    connect(&changes, &AccountChanges::pendingChanged, this,
            [this](bool pending) { enableChangeButtons(!pending); });
    // A success closes every open menu, since each one shows the old account.
    connect(&changes, &AccountChanges::accountChanged, this, &MainMeun::closeMenu);
}

void MainMeun::enableChangeButtons(bool enabled)
{
    for (const char* name : {"save_changeBtn", "submitChangepwdBtn"}) {
        if (CControlUI* button = m_paintManager.FindControl(QString::fromLatin1(name)))
            button->SetEnabled(enabled);
    }
}

void MainMeun::closeMenu()
{
    // The main window is told first, then the window closes; both the close button and
    // accountChanged end here.
    if (m_mainWindow)
        m_mainWindow->menuClosed();
    Close(1);
}

// A closed menu is done with; the next one is made anew.
void MainMeun::OnFinalMessage()
{
    // The shared object outlives this menu, so its connections to the menu are cut before the
    // delayed delete.
    if (m_mainWindow)
        AccountChanges::of(*m_mainWindow).disconnect(this);
    deleteLater();
}

MainMeun* openMainMeun(KVUI& mainWindow, const QString& optionName)
{
    auto* menu = new MainMeun(mainWindow);
    // The main window is the owner passed to Create; on failure the menu is deleted and null is
    // returned.
    if (!menu->Create(&mainWindow, QStringLiteral("设置菜单"), 0, 0, 300, 550)) {
        delete menu;
        return nullptr;
    }
    menu->CenterWindow();
    menu->ShowWindow();
    // An empty or unknown option name leaves the menu on the information tab.
    auto* option =
        optionName.isEmpty() ? nullptr : menu->paintManager().FindControl<COptionUI>(optionName);
    if (option)
        option->Selected(true);
    return menu;
}
