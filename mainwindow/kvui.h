#pragma once

#include "account_record.h"
#include "audio_settings_dialog.h"
#include "balance_info.h"
#include "call_line.h"
#include "call_record.h"
#include "chat_window_entry.h"
#include "contact_entry.h"
#include "record_node.h"
#include "sound_device.h"
#include "window_impl_base.h"
#include "worker_task.h"

#include <QElapsedTimer>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <array>

class CButtonUI;
class CContainerUI;
class CControlUI;
class CEditUI;
class CListContainerElementUI;
class CListUI;
class COptionUI;
class CTabLayoutUI;
class MissedCallCounter;
class SoundDeviceKeeper;
class TrayIcon;

// The main window: dial pad and call panel, contact book, call records and
// offers page on four tabs, the account of the logged-in subscriber and the
// tray icon. One class, its work split by concern into files:
//   kvui.cpp           frame: start-up, dispatch, keys, tray, exit, workers
//   call_control.cpp   number field, calls, call lines, call poll, switch of user
//   call_records.cpp   the call-record file and its list
//   contact_book.cpp   the contact book held by the service
//   chat_windows.cpp   the table of chat windows
//   balance.cpp        balance, package, user type, number location
// Each concern takes its share of the notifications first (notify...), the
// frame handles what is left.
class KVUI : public WindowImplBase
{
    Q_OBJECT

public:
    static constexpr int kCallLines = 7;
    static constexpr int kIncomingLine = 6;
    static constexpr int kChatWindows = 15;
    static constexpr int kCallPollTimerId = 1030;
    static constexpr int kCallPollPeriodMs = 1000;

    KVUI();
    ~KVUI() override;

    QString GetWindowClassName() const override { return QStringLiteral("Kelvox网络电话"); }
    QString GetSkinFile() const override { return QStringLiteral("kelvox.xml"); }
    void InitWindow() override { Init(); }
    void Notify(Notification& msg) override;
    bool OnKeyDown(QKeyEvent* event) override;
    // Its close button hides the program or ends it: not for a stray Esc.
    bool ClosesOnEscape() const override { return false; }
    void OnFinalMessage() override;

    // Frame (kvui.cpp).
    AccountRecord& accountRecord() { return m_account; }
    const AccountRecord& accountRecord() const { return m_account; }
    void Init();
    void OnKeyDownKV(int key);
    void kelvoxphoneExit();
    void openMeun(const QString& tabName);
    // The account menu tells the main window that it closed.
    void menuClosed();
    void startWorker(const WorkerTask& task);
    void startWorker(const QString& url, const QString& action);
    bool isWindowShown() const { return m_windowShown; }
    bool isMenuOpen() const { return m_menuOpen; }
    TrayIcon* trayIcon() const { return m_tray; }
    // "音频设置", opened once; brought forward when already open.
    void openAudioSettings();
    AudioSettingsDialog* audioSettings() const { return m_audioSettings; }

    // Call control (call_control.cpp).
    void setCallEditText(const QString& key);
    // Places, answers or presents a call; the mode says where the number
    // comes from: "" the number field, "2" the selected contact, "3" the
    // selected call record, "4" answer, "5" redial, "6" incoming.
    void doCall(const QString& mode);
    void chacgeLogin();
    // Hangs up every line before the program ends.
    void endEveryCall();
    // Takes a number a telephone link handed over into the number field.
    void showHandedNumber();

    // Call records (call_records.cpp).
    QString callRecordPath() const { return m_callRecordPath; }
    int calledListIndex() const { return m_calledListIndex; }

    // Contact book (contact_book.cpp).
    void fetchContacts(const QString& answer);
    // The contact name of a number, or empty; fetches the book when the list
    // is still empty.
    QString GetNameByPhoneNumber(const QString& number);
    // What the contact dialog reports: a contact the service added, one it
    // changed (found by its id), and the dialog's end.
    void contactAdded(const ContactEntry& entry);
    void updateContactItem(const QString& id, const QString& username, const QString& phone);
    void contactDialogClosed();

    // Chat windows (chat_windows.cpp).
    int isOpenJudgeByphone(const QString& phone) const;
    void openCahtDialog(const QString& phone);
    void closeCahtDialog(unsigned slot);
    void receiveDialogMsg(unsigned slot, const QString& phone, const QString& text);
    // Takes the texts the engine received, under sipLock, and hands each to
    // receiveDialogMsg; the call poll runs it every tick.
    void takePendingTexts();
    // A chat window was activated: the user has seen what came in.
    void chatTextsSeen();
    int unreadTexts() const { return m_unreadTexts; }

    // Balance, user type and number location (balance.cpp).
    void updateRemainderMoney(const QString& answer);
    const BalanceInfo& balanceInfo() const { return m_balance; }
    // A location answer for the number that line held when the lookup began.
    void showLocation(int line, const QString& number, const QString& location);

private:
    // Frame.
    void lookUpControls();
    void addTrayIcon();
    void keepSoundDevices();
    void announceLostSoundDevice(SoundRole role, const QString& name);
    void hideToTray();
    void toggleFromTray();
    void showTrayMenu();
    // The tray tooltip: the title, with the calls missed and the texts unread
    // while the window was out of sight.
    void showTrayTip();
    void notifyFrame(Notification& msg);
    void showTab(int page);
    void callFromKeyboard();
    void showOffersPage();
    void openRechargePage();
    void workerFinished(const WorkerResult& result);

    // Each concern's share of Notify: true when the notification was its own.
    bool notifyCallControl(Notification& msg);
    bool notifyCallRecords(Notification& msg);
    bool notifyContactBook(Notification& msg);
    bool notifyChatWindows(Notification& msg);
    bool notifyBalance(Notification& msg);

    // Call control.
    bool clickCallControl(const QString& name);
    void sendKeyToAnsweredCall(const QString& key);
    void sendPendingDtmf();
    bool numberForMode(const QString& mode, QString& number, QString& name);
    bool passesNumberChecks(const QString& number);
    bool mayDial(const QString& number);
    int freeOutgoingLine() const;
    int lineOf(const QString& number) const;
    void showDialPage();
    void presentIncomingCall(const QString& number, const QString& name);
    void countMissedCall();
    void answerIncomingCall();
    void endRingingLines();
    bool isAnswered(int line) const;
    void setUpLine(int line, const QString& number, const QString& name);
    void startLocationLookup(int line, const QString& number);
    QList<COptionUI*> lineButtons() const;
    COptionUI* lineButton(int line) const;
    void addLineButton(int line);
    void removeLineButton(int line);
    void updateCallButton();
    void selectCallLine(int line);
    void showSelectedLine();
    void showLineTexts(const QString& number, const QString& status, const QString& location,
                       const CallDuration& duration);
    // The quality mark of the selected line's answered call, hidden otherwise.
    void showCallQuality();
    void showCallPanel();
    void hideCallPanel();
    void hangUpSelectedLine();
    void doHangUp(int line, const QString& endText);
    void finishLine(int line, const QString& endText);
    void recordCall(int line, const CallLine& ended, const QString& timeLen,
                    const QString& endText);
    void endOfLastCall(const CallLine& ended, const CallDuration& duration, const QString& endText);
    void releaseSlot(int line);
    void isCalltingTimer();
    void listenForBridgeState();
    std::array<QString, kCallLines> takeStateTexts();
    void actOnStateText(int line, const QString& text);
    CallDuration lineDuration(int line) const;
    void dialback(const QString& number);

    // Call records.
    void addCallRecordList();
    bool clickCallRecords(const QString& name, CControlUI* sender);
    void showRecordsTab();
    void appendCallRecord(const QString& calledUser, const QString& phone, const QString& timeLen,
                          const QString& calledType, const QString& state, const QString& path,
                          int index);
    void refreshCalledList();
    void updateCalledList(const QString& filter);
    void addcalledRecord(const CallRecord& record, int row, bool node, int position = -1);
    void fillNodeRow(CListContainerElementUI* element, CContainerUI* holder,
                     const CallRecord& header);
    void fillRecordRow(CListContainerElementUI* element, CContainerUI* holder,
                       const CallRecord& record, int row);
    void calledListNodeOC(int position);
    std::pair<int, int> recordNodeAt(int position) const;
    void doSelectCalledListItemValue(CListContainerElementUI* row);
    void doDeleteCalledListItem();
    void removeAllCalledRecords();
    void deleteCalledLogFristElement();

    // Contact book.
    void addContactList();
    void addContactSearch(CContainerUI* holder);
    bool clickContactBook(const QString& name);
    void actOnSelectedContact(const QString& button);
    void startContactFetch();
    void addPendingContacts();
    void addContactItem(const ContactEntry& entry);
    QList<CListContainerElementUI*> contactRows() const;
    int contactRowById(const QString& id) const;
    CListContainerElementUI* contactRowAt(int row) const;
    void doSelectContactList();
    void editContactList();
    void openAddressDialog(const QString& mode);
    void deleteContactList();
    void contactDeleted(const QString& id, const QString& answer);
    void selectContactAfterRemoval(int removedRow);
    void filterContacts(const QString& text);
    void prepareContactSearch();

    // Chat windows.
    bool openChatWindowAt(int index, const QString& phone, bool activate);
    KVDialog* chatWindowFor(const QString& phone);
    std::array<bool, kChatWindows> busyChatWindows() const;
    QPoint nextChatPosition() const;
    void announceUnreadText(const QString& sender, const QString& text);

    // Balance.
    void applyBalanceAnswer(const QString& answer);
    void applyPackage(const QString& package, const QString& monthLeftTime);
    void showLowBalanceHint(bool packageMinutesLeft);
    void showAccountWarning(const QString& text);
    void showUserType();

    // Frame state.
    AccountRecord m_account;
    bool m_windowShown = true;
    bool m_menuOpen = false;
    QPointer<QWidget> m_menuWindow;
    QString m_showPhoneSetting;
    TrayIcon* m_tray = nullptr;
    SoundDeviceKeeper* m_soundDevices = nullptr;
    QPointer<AudioSettingsDialog> m_audioSettings;

    // Call state.
    std::array<CallLine, kCallLines> m_callLines;
    std::array<CallDuration, kCallLines> m_lineDuration;
    int m_selectedLine = -1;
    QString m_currentNumber;
    QString m_currentName;
    QString m_lastNumber;
    // Started at a line's first "Call answered": the call time counts from it.
    std::array<QElapsedTimer, kCallLines> m_answeredClock;
    // The incoming-call text the poll took for doCall("6").
    QString m_incomingStateText;
    bool m_pollRunning = false;
    bool m_programEnding = false; // its calls are being finished
    bool m_listensForBridgeState = false;
    // Keys still to send as DTMF, with their line; the first one is on its way.
    QList<std::pair<int, char>> m_pendingDtmf;
    bool m_dialbackRunning = false;
    MissedCallCounter* m_missedCalls = nullptr; // made at the first missed call

    // Call-record state.
    QString m_callRecordPath;
    int m_calledListIndex = 0;
    int m_selectedRecord = -1;
    QString m_selectedRecordPhone;
    QString m_selectedRecordName;
    // The record list's groups, top to bottom.
    QList<RecordNode> m_recordNodes;

    // Contact selection.
    // The selected row itself, so that rows arriving above it leave the
    // same contact selected.
    QPointer<CListContainerElementUI> m_selectedContactRow;
    QString m_selectedContactName;
    QString m_selectedContactPhone;
    QString m_selectedContactId;
    bool m_contactDialogOpen = false;
    bool m_contactsFetching = false;
    QStringList m_pendingContactRecords; // fetched, not yet rows
    QElapsedTimer m_lastContactFetch;
    CEditUI* m_contactSearch = nullptr;

    // Chat windows, and where the last one opened.
    std::array<ChatWindowEntry, kChatWindows> m_chatWindows;
    QPoint m_lastChatPosition;
    // Texts received while the main window was out of sight, counted on the
    // tray icon's tooltip until a chat window is looked at.
    int m_unreadTexts = 0;

    // Balance.
    BalanceInfo m_balance;
    bool m_accountWarningOpen = false; // an expired or frozen box is shown

    // Controls, looked up once at start-up.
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
    CControlUI* m_callQuality = nullptr;
};

// The main window of the process; null after a switch of user until the
// next login creates it again.
extern KVUI* mainWindow;
