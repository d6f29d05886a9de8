#include "kvui.h"

#include "background_work.h"
#include "button_ui.h"
#include "combo_ui.h"
#include "container_ui.h"
#include "dialog_builder.h"
#include "edit_ui.h"
#include "instance_pipe.h"
#include "list_ui.h"
#include "login_win.h"
#include "message_box.h"
#include "option_ui.h"
#include "service_url.h"
#include "settings.h"
#include "shell.h"
#include "sip_core.h"
#include "sip_operations.h"
#include "sound.h"
#include "tab_layout_ui.h"
#include "tray_icon.h"
#include "web_browser_ui.h"

#include <QHash>
#include <QKeyEvent>
#include <QSet>

KVUI* mainWindow = nullptr;

namespace {

const QString kTitle = QStringLiteral("Kelvox网络电话1.8");
constexpr int kMaxNumberLength = 22;

enum TrayCommand
{
    kMenuCommand = 1029,
    kWebSiteCommand = 1027,
    kExitCommand = 1028,
};

// Clicks whose operations belong to the dial pad, the contact book, the call
// records and the chat windows. They are not built yet: until they are, these
// clicks do nothing.
const QSet<QString> kClicksHandledLater = {
    QStringLiteral("add_addressList_Btn"), QStringLiteral("add_mailList_info"),
    QStringLiteral("edit_mailList_info"),  QStringLiteral("del_mailList_info"),
    QStringLiteral("kelvoxbtn_list"),      QStringLiteral("chat_btn"),
    QStringLiteral("CalledBtn"),           QStringLiteral("reCallBtn"),
    QStringLiteral("calledListItemBtn"),   QStringLiteral("chat_btn_of_called"),
    QStringLiteral("deleterecord"),        QStringLiteral("delBtnForCalledList"),
    QStringLiteral("removeAllcalledBtn"),  QStringLiteral("hangupBtn"),
    QStringLiteral("answer_btn"),
};

QString dialPadKey(const QString& name)
{
    static const QHash<QString, QString> keys = {
        {QStringLiteral("asterisk"), QStringLiteral("*")},
        {QStringLiteral("poundSign"), QStringLiteral("#")},
        {QStringLiteral("call_EditTextDel"), QStringLiteral("Del")},
    };
    const QString prefix = QStringLiteral("nuberBtn");
    if (name.size() == prefix.size() + 1 && name.startsWith(prefix) && name.back().isDigit())
        return name.right(1);
    return keys.value(name);
}

// Builds a list from "ListLayout.xml" with the attributes given.
CListUI* buildList(const QList<std::pair<QString, QString>>& attributes)
{
    auto* list = dynamic_cast<CListUI*>(CDialogBuilder().Create(QStringLiteral("ListLayout.xml")));
    if (!list)
        return nullptr;
    for (const auto& [name, value] : attributes)
        list->SetAttribute(name, value);
    return list;
}

} // namespace

KVUI::KVUI() = default;

KVUI::~KVUI()
{
    if (mainWindow == this)
        mainWindow = nullptr;
}

void KVUI::Init()
{
    m_calledListIndex = configValue(QStringLiteral("CalledListIndex")).toInt();
    m_callRecordPath =
        QStringLiteral("%1/calledLog%2.called").arg(dataFolderName(), m_account.phone);
    if (CControlUI* title = m_paintManager.FindControl(QStringLiteral("mainTitle")))
        title->SetText(kTitle);
    addContactList();
    lookUpControls();
    addCallRecordList();
    if (m_hangupButton)
        m_hangupButton->SetEnabled(false);

    m_showPhoneSetting = configValue(QStringLiteral("whetherShowPhoen"));
    if (m_whetherShowPhoen && !m_showPhoneSetting.isEmpty())
        m_whetherShowPhoen->Selected(true, false);

    addTrayIcon();
    if (m_calledTimerContainer)
        m_paintManager.SetTimer(m_calledTimerContainer, kCallPollTimerId, kCallPollPeriodMs);
    startWorker(QString(), QStringLiteral("setUserName"));
    updateRemainderMoney(QString());
    fetchContactList(QString());
    frontWindow = this;
}

void KVUI::addContactList()
{
    auto* holder = m_paintManager.FindControl<CContainerUI>(QStringLiteral("LayoutMaillist"));
    if (!holder)
        return;
    m_contactList = buildList({{QStringLiteral("name"), QStringLiteral("Maillist")},
                               {QStringLiteral("inset"), QStringLiteral("0,0,0,0")},
                               {QStringLiteral("itemshowhtml"), QStringLiteral("true")},
                               {QStringLiteral("vscrollbar"), QStringLiteral("true")},
                               {QStringLiteral("pos"), QStringLiteral("0,0,278,360")}});
    if (m_contactList)
        holder->Add(m_contactList);
}

void KVUI::lookUpControls()
{
    const auto find = [this](const char* name) {
        return m_paintManager.FindControl(QString::fromLatin1(name));
    };
    m_callStatus = find("callstatus");
    m_calledUserName = find("calledUserName");
    m_inputPhoneText = dynamic_cast<CEditUI*>(find("input_phoneText"));
    m_tabHead1 = dynamic_cast<COptionUI*>(find("tab_heade1"));
    m_tabs = dynamic_cast<CTabLayoutUI*>(find("tabs"));
    m_callButton = dynamic_cast<CButtonUI*>(find("CalledBtn"));
    m_hangupButton = dynamic_cast<CButtonUI*>(find("hangupBtn"));
    m_calledTimerContainer = find("calledTimer_Container");
    if (m_calledTimerContainer)
        m_calledTimerContainer->SetVisible(false);
    m_calledTimerH = find("calledTimer_h");
    m_calledTimerM = find("calledTimer_m");
    m_calledTimerS = find("calledTimer_s");
    m_showCallType = find("showCallType");
    m_calledRecordLayout = find("calledRecordLayout");
    m_userNameLayout = find("userNameLayout");
    m_callingOptions = find("callingListLayoutForOption");
    m_showCallInfoLayout = find("showCallInfoLayout");
    if (m_showCallInfoLayout)
        m_showCallInfoLayout->SetVisible(false);
    m_answerButton = dynamic_cast<CButtonUI*>(find("answer_btn"));
    if (m_answerButton)
        m_answerButton->SetVisible(false);
    m_showAddress = find("show_address");
    m_whetherShowPhoen = dynamic_cast<COptionUI*>(find("whetherShowPhoen"));
    m_adLayout = find("ad_layout");
}

void KVUI::addCallRecordList()
{
    auto* holder = dynamic_cast<CContainerUI*>(m_calledRecordLayout);
    if (!holder)
        return;
    if (CControlUI* sortBar = CDialogBuilder().Create(QStringLiteral("calledsortLayout.xml"))) {
        // Floating first, so that "pos" places it rather than sizing it.
        sortBar->SetAttribute(QStringLiteral("name"), QStringLiteral("showCallSortLayout"));
        sortBar->SetAttribute(QStringLiteral("float"), QStringLiteral("true"));
        sortBar->SetAttribute(QStringLiteral("pos"), QStringLiteral("0,0,278,30"));
        sortBar->SetAttribute(QStringLiteral("bkcolor"), QStringLiteral("#ffa0c0ff"));
        holder->Add(sortBar);
    }
    m_sortCombo = m_paintManager.FindControl(QStringLiteral("sortCombo"));
    m_calledList = buildList({{QStringLiteral("name"), QStringLiteral("calledListUI")},
                              {QStringLiteral("float"), QStringLiteral("true")},
                              {QStringLiteral("pos"), QStringLiteral("0,30,278,360")},
                              {QStringLiteral("itemshowhtml"), QStringLiteral("true")},
                              {QStringLiteral("vscrollbar"), QStringLiteral("true")}});
    if (m_calledList)
        holder->Add(m_calledList);
}

void KVUI::addTrayIcon()
{
    m_tray = new TrayIcon(QStringLiteral("Skins/tray.png"), kTitle, this);
    connect(m_tray, &TrayIcon::leftClicked, this, &KVUI::toggleFromTray);
    connect(m_tray, &TrayIcon::rightClicked, this, &KVUI::showTrayMenu);
    m_tray->show();
}

void KVUI::Notify(Notification& msg)
{
    const QString name = msg.sender ? msg.sender->GetName() : QString();
    if (msg.type == QLatin1String("click"))
        dispatchClick(name);
    else if (msg.type == QLatin1String("selectchanged"))
        dispatchSelectChanged(name);
    // "itemselect" of "sortCombo", "itemclick" and "itemactivate" of the list
    // rows and "timer" of "calledTimer_Container" (the call poll) belong to
    // the call records, the contact book and the dial pad, not built yet.
}

void KVUI::dispatchClick(const QString& name)
{
    const QString key = dialPadKey(name);
    if (!key.isEmpty()) {
        setCallEditText(key);
    } else if (name == QLatin1String("closebtn")) {
        hideToTray();
    } else if (name == QLatin1String("minbtn")) {
        Minimize();
    } else if (name == QLatin1String("mainuneuBtn") || name == QLatin1String("logoBtn")) {
        openMeun(QString());
    } else if (name == QLatin1String("changUserBtn")) {
        chacgeLogin();
    } else if (name == QLatin1String("RemainderMoney")) {
        updateRemainderMoney(QString());
    } else if (name == QLatin1String("rechargeBtn")) {
        openRechargePage();
    } else if (kClicksHandledLater.contains(name)) {
        return;
    }
}

void KVUI::dispatchSelectChanged(const QString& name)
{
    if (name == QLatin1String("tab_heade1")) {
        showTab(0);
    } else if (name == QLatin1String("tab_heade2")) {
        showTab(1);
    } else if (name == QLatin1String("tab_heade3")) {
        showTab(2);
    } else if (name == QLatin1String("tab_heade4")) {
        showOffersPage();
    } else if (name == QLatin1String("whetherShowPhoen")) {
        const bool selected = m_whetherShowPhoen && m_whetherShowPhoen->IsSelected();
        writeConfigValue(QStringLiteral("whetherShowPhoen"),
                         selected ? QStringLiteral("1") : QString());
    }
    // The call-line buttons inside "callingListLayoutForOption" choose the
    // line shown in the call panel: part of the dial pad, not built yet.
}

void KVUI::showTab(int page)
{
    if (m_tabs && m_tabs->GetCurSel() != page)
        m_tabs->SelectItem(page);
}

void KVUI::showOffersPage()
{
    if (!m_tabs || m_tabs->GetCurSel() == 3)
        return;
    auto* holder = m_paintManager.FindControl<CContainerUI>(QStringLiteral("tab_heade4_layout"));
    if (holder) {
        holder->SetFixedHeight(390);
        holder->SetFixedWidth(280);
        if (!m_paintManager.FindSubControlByName(holder, QStringLiteral("webs"))) {
            auto* page = new CWebBrowserUI;
            page->SetName(QStringLiteral("webs"));
            page->SetFixedWidth(278);
            page->SetAutoNavigation(true);
            page->SetHomePage(
                ServiceUrl(Endpoint::WapServer, QStringLiteral("/pcphone/preferential.php"))
                    .toString());
            holder->Add(page);
        }
    }
    m_tabs->SelectItem(3);
}

void KVUI::openRechargePage()
{
    openUrl(ServiceUrl(Endpoint::WebSite, QStringLiteral("/pay/paycenter.php"))
                .add(QStringLiteral("recharge_type"), QStringLiteral("2"))
                .add(QStringLiteral("money"), QStringLiteral("30"))
                .add(QStringLiteral("phone"), m_account.phone)
                .toString());
}

bool KVUI::OnKeyDown(QKeyEvent* event)
{
    OnKeyDownKV(event->key());
    return true;
}

void KVUI::OnKeyDownKV(int key)
{
    if (key == Qt::Key_Backspace)
        setCallEditText(QStringLiteral("Del"));
    else if (key >= Qt::Key_0 && key <= Qt::Key_9)
        setCallEditText(QString(QChar(u'0' + (key - Qt::Key_0))));
}

void KVUI::setCallEditText(const QString& key)
{
    if (!m_inputPhoneText) {
        messageBox(nullptr, QStringLiteral("系统错误，文本框不存在"), QStringLiteral("提示"),
                   MessageButtons::OkCancel);
        return;
    }
    const QString number = m_inputPhoneText->GetText();
    if (key == QLatin1String("Del")) {
        if (number.isEmpty())
            return;
        m_inputPhoneText->SetText(number.chopped(1));
    } else if (number.size() >= kMaxNumberLength) {
        showMessage(this, QStringLiteral("输入的号码不能大于22位数"));
        return;
    } else {
        m_inputPhoneText->SetText(number + key);
    }
    playSound(QStringLiteral("sound/sound.wav"));
}

void KVUI::hideToTray()
{
    // Without a tray the window could not be found again: minimise instead.
    if (!TrayIcon::isTrayAvailable()) {
        Minimize();
        return;
    }
    ShowWindow(false);
    m_windowShown = false;
}

void KVUI::toggleFromTray()
{
    if (!m_windowShown) {
        BringToFront();
        m_windowShown = true;
    } else if (isMinimized()) {
        Restore();
    } else {
        ShowWindow(false);
        m_windowShown = false;
    }
}

void KVUI::showTrayMenu()
{
    activateWindow();
    const int command = m_tray->popupMenu({{QStringLiteral("设置菜单"), kMenuCommand},
                                           {QStringLiteral("Kelvox官方网"), kWebSiteCommand},
                                           {QStringLiteral("退出"), kExitCommand}});
    if (command == kMenuCommand)
        openMeun(QString());
    else if (command == kWebSiteCommand)
        openUrl(ServiceUrl(Endpoint::WebSite, QStringLiteral("/")).toString());
    else if (command == kExitCommand)
        kelvoxphoneExit();
}

void KVUI::kelvoxphoneExit()
{
    if (messageBox(this, QStringLiteral("你确定要退出Kelvox网络电话软件吗？"),
                   QStringLiteral("提示"), MessageButtons::YesNo) != MessageAnswer::Yes) {
        return;
    }
    m_tray->remove();
    linphoneUninit(0);
    postQuitMessage(0);
}

void KVUI::openMeun(const QString& tabName)
{
    if (m_menuOpen)
        return;
    m_menuOpen = true;
    // The account menu window comes with its own page set; until then the
    // user is told so, and the menu counts as closed again afterwards.
    Q_UNUSED(tabName);
    showMessage(this, QStringLiteral("设置菜单即将开放，敬请期待"));
    menuClosed();
}

void KVUI::menuClosed()
{
    m_menuOpen = false;
    m_menuWindow = nullptr;
}

void KVUI::chacgeLogin()
{
    if (!m_paintManager.GetOptionGroup(QStringLiteral("callingoption")).isEmpty()) {
        messageBox(nullptr, QStringLiteral("正在通话中，无法切换"));
        return;
    }
    linphoneUnregister();
    openLoginWindow(true);
    m_tray->remove();
    mainWindow = nullptr;
    Close();
}

void KVUI::startWorker(const QString& url, const QString& action, int index)
{
    const WorkerTask task{url, action, index, m_account.phone, m_account.salt};
    runInBackground(
        this, [task] { return ThreaadFun(task); },
        [this](const WorkerResult& result) { workerFinished(result); });
}

void KVUI::workerFinished(const WorkerResult& result)
{
    if (result.action == QLatin1String("setUserName")) {
        m_account.userType = result.answer;
        showUserType();
    } else if (result.action == QLatin1String("updateRemainderMoney")) {
        if (!result.answer.isEmpty())
            updateRemainderMoney(result.answer);
    } else if (result.action == QLatin1String("updateContactList")) {
        if (!result.answer.isEmpty())
            fetchContactList(result.answer);
    }
    // "get_mobile_address" fills a call line's location: part of the dial
    // pad, not built yet.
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

// The balance display and its request come with the balance page; until
// then a refresh does nothing.
void KVUI::updateRemainderMoney(const QString& answer)
{
    Q_UNUSED(answer);
}

// The contact list's request and rows come with the contact book; until then
// the list stays empty.
void KVUI::fetchContactList(const QString& answer)
{
    Q_UNUSED(answer);
}

// A main window closed by a switch of user is done with; the current one is
// only ever hidden.
void KVUI::OnFinalMessage()
{
    if (mainWindow != this)
        deleteLater();
}
