#pragma once

#include "account_record.h"
#include "window_impl_base.h"
#include "worker_task.h"

#include <QPointer>

class CButtonUI;
class CControlUI;
class CEditUI;
class CListUI;
class COptionUI;
class CTabLayoutUI;
class TrayIcon;

// The main window: dial pad and call panel, contact book, call records and
// offers page on four tabs, the account of the logged-in subscriber and the
// tray icon. This class holds the frame; the pages' operations are reached
// from Notify.
class KVUI : public WindowImplBase
{
    Q_OBJECT

public:
    static constexpr int kCallPollTimerId = 1030;
    static constexpr int kCallPollPeriodMs = 1000;

    KVUI();
    ~KVUI() override;

    QString GetWindowClassName() const override { return QStringLiteral("Kelvox网络电话"); }
    QString GetSkinFile() const override { return QStringLiteral("kelvox.xml"); }
    void InitWindow() override { Init(); }
    void Notify(Notification& msg) override;
    bool OnKeyDown(QKeyEvent* event) override;
    void OnFinalMessage() override;

    AccountRecord& accountRecord() { return m_account; }
    const AccountRecord& accountRecord() const { return m_account; }

    void Init();
    void OnKeyDownKV(int key);
    void setCallEditText(const QString& key);
    void kelvoxphoneExit();
    void openMeun(const QString& tabName);
    // The account menu tells the main window that it closed.
    void menuClosed();
    void chacgeLogin();
    void startWorker(const QString& url, const QString& action, int index = 0);

    bool isWindowShown() const { return m_windowShown; }
    bool isMenuOpen() const { return m_menuOpen; }
    TrayIcon* trayIcon() const { return m_tray; }
    QString callRecordPath() const { return m_callRecordPath; }
    int calledListIndex() const { return m_calledListIndex; }

private:
    void lookUpControls();
    void addContactList();
    void addCallRecordList();
    void addTrayIcon();
    void hideToTray();
    void toggleFromTray();
    void showTrayMenu();
    void dispatchClick(const QString& name);
    void dispatchSelectChanged(const QString& name);
    void showTab(int page);
    void showOffersPage();
    void openRechargePage();
    void workerFinished(const WorkerResult& result);
    void showUserType();
    void updateRemainderMoney(const QString& answer);
    void fetchContactList(const QString& answer);

    AccountRecord m_account;
    bool m_windowShown = true;
    bool m_menuOpen = false;
    QPointer<QWidget> m_menuWindow;
    QString m_callRecordPath;
    QString m_showPhoneSetting;
    int m_calledListIndex = 0;
    TrayIcon* m_tray = nullptr;

    CControlUI* m_callStatus = nullptr;
    CControlUI* m_calledUserName = nullptr;
    CEditUI* m_inputPhoneText = nullptr;
    COptionUI* m_tabHead1 = nullptr;
    CTabLayoutUI* m_tabs = nullptr;
    CButtonUI* m_callButton = nullptr;
    CButtonUI* m_hangupButton = nullptr;
    CControlUI* m_calledTimerContainer = nullptr;
    CControlUI* m_calledTimerH = nullptr;
    CControlUI* m_calledTimerM = nullptr;
    CControlUI* m_calledTimerS = nullptr;
    CControlUI* m_showCallType = nullptr;
    CControlUI* m_calledRecordLayout = nullptr;
    CControlUI* m_userNameLayout = nullptr;
    CControlUI* m_sortCombo = nullptr;
    CListUI* m_contactList = nullptr;
    CListUI* m_calledList = nullptr;
    CControlUI* m_callingOptions = nullptr;
    CControlUI* m_showCallInfoLayout = nullptr;
    CButtonUI* m_answerButton = nullptr;
    CControlUI* m_showAddress = nullptr;
    COptionUI* m_whetherShowPhoen = nullptr;
    CControlUI* m_adLayout = nullptr;
    CControlUI* m_offersPage = nullptr;
};

// The main window of the process; null after a switch of user until the
// next login creates it again.
extern KVUI* mainWindow;
