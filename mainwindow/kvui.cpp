/*
 * The main phone window. Init looks up the skin's controls, adds the tray icon and sound device
 * watcher, starts the call poll timer and sends the first background requests. Their answers come
 * back through workerFinished. Notify offers each event to a chain of handlers; the first one to
 * claim it ends the chain, and notifyFrame takes the rest. Callbacks reach the window only through
 * the global mainWindow, so they do nothing once it is cleared. m_windowShown tracks whether the
 * window is hidden in the tray.
 */
#include "kvui.h"

#include "audio_settings_dialog.h"
#include "background_work.h"
#include "button_ui.h"
#include "container_ui.h"
#include "edit_ui.h"
#include "instance_pipe.h"
#include "main_window_hooks.h"
#include "message_box.h"
#include "missed_call_counter.h"
#include "option_ui.h"
#include "page_keys.h"
#include "program_version.h"
#include "service_url.h"
#include "settings.h"
#include "shell.h"
#include "shutdown_signals.h"
#include "sip_core.h"
#include "sound_device_keeper.h"
#include "tab_layout_ui.h"
#include "tray_icon.h"
#include "web_browser_ui.h"

#include <QKeyEvent>

// Callbacks set in Init go through this pointer; it is null when no window holds it.
KVUI* mainWindow = nullptr;

namespace {

// Used as the window title and as the first line of the tray tooltip.
const QString kTitle = QStringLiteral("Kelvox网络电话") + QLatin1String(kProgramVersion);

// Values popupMenu returns for the tray menu entries; showTrayMenu dispatches on them.
enum TrayCommand
{
    kMenuCommand = 1029,
    kWebSiteCommand = 1027,
    kExitCommand = 1028,
    kAudioSettingsCommand = 1031,
};

QString roleName(SoundRole role)
{
    switch (role) {
    case SoundRole::Microphone:
        return QStringLiteral("麦克风");
    case SoundRole::Speaker:
        return QStringLiteral("扬声器");
    case SoundRole::Ringer:
        break;
    }
    // Ringer, and any value outside the enum, ends up here.
    return QStringLiteral("铃声设备");
}

} // namespace

KVUI::KVUI() = default;

KVUI::~KVUI()
{
    // Cleared only if it still points here, so a newer window's entry survives this one's
    // destruction.
    if (mainWindow == this)
        mainWindow = nullptr;
}

void KVUI::Init()
{
    // Missing or non-numeric values give 0.
    m_calledListIndex = configValue(QStringLiteral("CalledListIndex")).toInt();
    // For example, phone "123" gives "<data folder>/calledLog123.called".
    m_callRecordPath =
        QStringLiteral("%1/calledLog%2.called").arg(dataFolderName(), m_account.phone);
    if (CControlUI* title = m_paintManager.FindControl(QStringLiteral("mainTitle")))
        title->SetText(kTitle);
    addContactList();
    lookUpControls();
    addCallRecordList();
    new PageKeys(*this, QStringLiteral("mainTabs"));
    // No call is under way yet, so hang-up starts disabled.
    if (m_hangupButton)
        m_hangupButton->SetEnabled(false);

    // Any non-empty stored value checks the option; notifyFrame stores "1" or an empty string.
    m_showPhoneSetting = configValue(QStringLiteral("whetherShowPhoen"));
    if (m_whetherShowPhoen && !m_showPhoneSetting.isEmpty())
        m_whetherShowPhoen->Selected(true, false);

    addTrayIcon();
    keepSoundDevices();
    // The call poll timer starts only if its container exists in the skin.
    if (m_calledTimerContainer)
        m_paintManager.SetTimer(m_calledTimerContainer, kCallPollTimerId, kCallPollPeriodMs);
    startWorker(QString(), QStringLiteral("setUserName"));
    // Called with an empty answer to start the request; workerFinished calls again with the
    // non-empty answer.
    updateRemainderMoney(QString());
    fetchContacts(QString());
    frontWindow = this;
    // Goes through mainWindow instead of capturing this, so it does nothing once that is cleared.
    setHandedNumberNotice([] {
        if (mainWindow)
            mainWindow->showHandedNumber();
    });
    showHandedNumber();
    setShutdownPreparation([] {
        if (mainWindow)
            mainWindow->endEveryCall();
    });
}

void KVUI::lookUpControls()
{
    // FindControl gives null for a missing name, and dynamic_cast gives null for a wrong type;
    // each use checks for null.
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
    m_callQuality = find("callQuality");
    if (m_callQuality)
        m_callQuality->SetVisible(false);
}

void KVUI::addTrayIcon()
{
    m_tray = new TrayIcon(QStringLiteral("Skins/tray.png"), kTitle, this);
    connect(m_tray, &TrayIcon::leftClicked, this, &KVUI::toggleFromTray);
    connect(m_tray, &TrayIcon::rightClicked, this, &KVUI::showTrayMenu);
    m_tray->show();
}

void KVUI::keepSoundDevices()
{
    m_soundDevices = new SoundDeviceKeeper(this);
    connect(m_soundDevices, &SoundDeviceKeeper::chosenDeviceLost, this,
            &KVUI::announceLostSoundDevice);
    m_soundDevices->start();
}

void KVUI::announceLostSoundDevice(SoundRole role, const QString& name)
{
    m_tray->systemTrayIcon().showMessage(
        QStringLiteral("音频设备已断开"),
        QStringLiteral("%1“%2”已断开，现在使用系统默认设备。").arg(roleName(role), name));
}

void KVUI::openAudioSettings()
{
    // A window that was closed is on its way out: a new one takes its place.
    if (m_audioSettings && m_audioSettings->isVisible()) {
        m_audioSettings->BringToFront();
        return;
    }
    auto* dialog = new AudioSettingsDialog(*m_soundDevices);
    // If creation fails the dialog is deleted and m_audioSettings keeps its old value.
    if (!dialog->Create(this, QStringLiteral("音频设置"), 0, 0, 0, 0)) {
        delete dialog;
        return;
    }
    m_audioSettings = dialog;
    dialog->CenterWindow();
    dialog->ShowWindow();
}

void KVUI::Notify(Notification& msg)
{
    // Short-circuits: the first handler that returns true stops the rest, and notifyFrame runs
    // only if none claims the event.
    if (notifyCallControl(msg) || notifyCallRecords(msg) || notifyContactBook(msg) ||
        notifyChatWindows(msg) || notifyBalance(msg)) {
        return;
    }
    notifyFrame(msg);
}

void KVUI::notifyFrame(Notification& msg)
{
    const QString name = msg.sender ? msg.sender->GetName() : QString();
    if (msg.type == QLatin1String("click")) {
        if (name == QLatin1String("closebtn"))
            hideToTray();
        else if (name == QLatin1String("minbtn"))
            Minimize();
        else if (name == QLatin1String("mainuneuBtn") || name == QLatin1String("logoBtn"))
            openMeun(QString());
        else if (name == QLatin1String("rechargeBtn"))
            openRechargePage();
        else if (name == QLatin1String("audioSettingsBtn"))
            openAudioSettings();
    } else if (msg.type == QLatin1String("selectchanged")) {
        if (name == QLatin1String("tab_heade1")) {
            showTab(0);
        } else if (name == QLatin1String("tab_heade4")) {
            showOffersPage();
        } else if (name == QLatin1String("whetherShowPhoen")) {
            // Stores "1" or an empty string, matching the non-empty check in Init.
            const bool selected = m_whetherShowPhoen && m_whetherShowPhoen->IsSelected();
            writeConfigValue(QStringLiteral("whetherShowPhoen"),
                             selected ? QStringLiteral("1") : QString());
        }
    }
}

void KVUI::showTab(int page)
{
    if (m_tabs && m_tabs->GetCurSel() != page)
        m_tabs->SelectItem(page);
}

void KVUI::showOffersPage()
{
    // Does nothing if the tabs are missing or page 3 is already shown.
    if (!m_tabs || m_tabs->GetCurSel() == 3)
        return;
    auto* holder = m_paintManager.FindControl<CContainerUI>(QStringLiteral("tab_heade4_layout"));
    if (holder) {
        holder->SetFixedHeight(390);
        holder->SetFixedWidth(280);
        // The browser is made once and found by its name "webs" on later visits.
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
    // Opens the pay centre with recharge_type 2, money 30 and the account phone.
    openUrl(ServiceUrl(Endpoint::WebSite, QStringLiteral("/pay/paycenter.php"))
                .add(QStringLiteral("recharge_type"), QStringLiteral("2"))
                .add(QStringLiteral("money"), QStringLiteral("30"))
                .add(QStringLiteral("phone"), m_account.phone)
                .toString());
}

bool KVUI::OnKeyDown(QKeyEvent* event)
{
    OnKeyDownKV(event->key());
    // Returning true marks every key as handled, including keys OnKeyDownKV ignores.
    return true;
}

void KVUI::OnKeyDownKV(int key)
{
    if (key == Qt::Key_Backspace)
        setCallEditText(QStringLiteral("Del"));
    else if (key >= Qt::Key_0 && key <= Qt::Key_9)
        setCallEditText(QString(QChar(u'0' + (key - Qt::Key_0))));
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        callFromKeyboard();
}

// Enter on the dial page does what "呼叫" does, while "呼叫" may be pressed.
void KVUI::callFromKeyboard()
{
    if (m_tabs && m_tabs->GetCurSel() == 0 && m_callButton && m_callButton->IsEnabled())
        doCall(QString());
}

void KVUI::hideToTray()
{
    // Without a tray the window could not be found again: minimise instead.
    if (!TrayIcon::isTrayAvailable()) {
        Minimize();
        return;
    }
    ShowWindow(false);
    // Lets toggleFromTray know the window is hidden, not just minimised.
    m_windowShown = false;
}

void KVUI::toggleFromTray()
{
    // Hidden brings it back, minimised restores it, and shown hides it to the tray.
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

void KVUI::showTrayTip()
{
    QString tip = kTitle;
    // Lines are added only for positive counts: 2 missed calls and 0 unread give the title plus
    // one line.
    if (m_missedCalls && m_missedCalls->count() > 0)
        tip += QStringLiteral("\n未接来电：%1").arg(m_missedCalls->count());
    if (m_unreadTexts > 0)
        tip += QStringLiteral("\n未读消息：%1").arg(m_unreadTexts);
    m_tray->systemTrayIcon().setToolTip(tip);
}

void KVUI::showTrayMenu()
{
    activateWindow();
    const int command = m_tray->popupMenu({{QStringLiteral("设置菜单"), kMenuCommand},
                                           {QStringLiteral("Kelvox官方网"), kWebSiteCommand},
                                           {QStringLiteral("退出"), kExitCommand},
                                           {QStringLiteral("音频设置"), kAudioSettingsCommand}});
    // Any other value, such as a dismissed menu, does nothing.
    if (command == kMenuCommand)
        openMeun(QString());
    else if (command == kWebSiteCommand)
        openUrl(ServiceUrl(Endpoint::WebSite, QStringLiteral("/")).toString());
    else if (command == kExitCommand)
        kelvoxphoneExit();
    else if (command == kAudioSettingsCommand)
        openAudioSettings();
}

void KVUI::kelvoxphoneExit()
{
    // Any answer other than Yes cancels the exit.
    if (messageBox(this, QStringLiteral("你确定要退出Kelvox网络电话软件吗？"),
                   QStringLiteral("提示"), MessageButtons::YesNo) != MessageAnswer::Yes) {
        return;
    }
    // Calls end before the SIP core is shut down and the quit is posted.
    endEveryCall();
    m_tray->remove();
    linphoneUninit(0);
    postQuitMessage(0);
}

void KVUI::openMeun(const QString& tabName)
{
    // Only one menu at a time; menuClosed frees the flag again.
    if (m_menuOpen)
        return;
    m_menuOpen = true;
    const auto& open = mainWindowHooks().openAccountMenu;
    // An unset hook counts as a failed menu.
    m_menuWindow = open ? open(*this, tabName) : nullptr;
    // A menu that could not be made leaves the next click free to try again.
    if (!m_menuWindow)
        menuClosed();
}

void KVUI::menuClosed()
{
    m_menuOpen = false;
    m_menuWindow = nullptr;
}

void KVUI::startWorker(const QString& url, const QString& action)
{
    WorkerTask task;
    task.url = url;
    task.action = action;
    startWorker(task);
}

void KVUI::startWorker(const WorkerTask& task)
{
    // The copy carries the account phone and salt, and the lambda captures it by value, so the
    // background work does not read this object.
    WorkerTask request = task;
    request.phone = m_account.phone;
    request.salt = m_account.salt;
    runInBackground(
        this, [request] { return ThreaadFun(request); },
        [this](const WorkerResult& result) { workerFinished(result); });
}

void KVUI::workerFinished(const WorkerResult& result)
{
    // setUserName is taken even with an empty answer; all other actions ignore an empty answer.
    if (result.action == QLatin1String("setUserName")) {
        m_account.userType = result.answer;
        showUserType();
    } else if (result.answer.isEmpty()) {
        return;
    } else if (result.action == QLatin1String("updateRemainderMoney")) {
        updateRemainderMoney(result.answer);
    } else if (result.action == QLatin1String("updateContactList")) {
        fetchContacts(result.answer);
    } else if (result.action == QLatin1String("get_mobile_address")) {
        showLocation(result.index, result.number, result.answer);
    }
}

// A main window closed by a switch of user is done with; the current one is
// only ever hidden.
void KVUI::OnFinalMessage()
{
    if (mainWindow != this)
        deleteLater();
}
