#include "background_work.h"
#include "button_ui.h"
#include "call_texts.h"
#include "container_ui.h"
#include "control_ui.h"
#include "edit_ui.h"
#include "find_value.h"
#include "http_client.h"
#include "instance_pipe.h"
#include "kvui.h"
#include "main_window_hooks.h"
#include "message_box.h"
#include "missed_call_counter.h"
#include "option_ui.h"
#include "paint_manager_ui.h"
#include "password.h"
#include "program_version.h"
#include "service_url.h"
#include "settings.h"
#include "sip_core.h"
#include "sip_operations.h"
#include "sound.h"
#include "state_wake_up.h"
#include "tab_layout_ui.h"
#include "tray_icon.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QTimer>

namespace {

constexpr int kMaxNumberLength = 22;
constexpr int kMinNumberLength = 6;
constexpr int kOutgoingLines = 6;
constexpr int kMaxLineButtons = 5;
// How long the panel still shows a call the far end ended, so that the user
// sees how it ended.
constexpr int kCallEndShownMs = 2000;
// Time one DTMF tone takes to send, before the next may start.
constexpr int kDtmfGapMs = 250;

const QString kLineGroup = QStringLiteral("callingoption");

// What the call poll does with an end text: the line's status and the end
// text handed to doHangUp.
struct CallEnd
{
    QString status;
    QString endText;
};

const QHash<QString, CallEnd>& callEnds()
{
    static const QHash<QString, CallEnd> ends = {
        {QStringLiteral("Call failed"),
         {QStringLiteral("呼叫失败"), QStringLiteral("Call failed")}},
        {QStringLiteral("Call ended"),
         {QStringLiteral("通话结束"), QStringLiteral("Call terminated")}},
        {QStringLiteral("Call missed"), {QStringLiteral("未接听"), QStringLiteral("missed")}},
    };
    return ends;
}

// Texts that stay in the slot for the next poll: the call goes on.
bool isLastingState(const QString& text)
{
    return text == QLatin1String("Remote ringing") || text == QLatin1String("Call answered");
}

bool isIncomingCallText(const QString& text)
{
    return text.contains(QLatin1String("Incoming call"));
}

QString dialbackMessage(const QString& result)
{
    static const QHash<QString, QString> messages = {
        {QStringLiteral("0"), QStringLiteral("提交成功！")},
        {QStringLiteral("-2"), QStringLiteral("密码错误")},
        {QStringLiteral("-3"), QStringLiteral("号码错误，请注意本地外地固定电话号码须加区号！")},
        {QStringLiteral("-4"), QStringLiteral("账户不存在")},
        {QStringLiteral("-7"), QStringLiteral("账户不存在")},
        {QStringLiteral("-8"), QStringLiteral("号码已过期")},
        {QStringLiteral("-9"), QStringLiteral("您的余额不足，请充值！")},
        {QStringLiteral("-10"), QStringLiteral("帐户已被冻结，请联系客服人员!")},
    };
    return messages.value(result);
}

// The key a dial-pad button types, or empty for other controls.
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

} // namespace

bool KVUI::notifyCallControl(Notification& msg)
{
    const QString name = msg.sender ? msg.sender->GetName() : QString();
    if (msg.type == QLatin1String("click"))
        return clickCallControl(name);
    if (msg.type == QLatin1String("timer") && name == QLatin1String("calledTimer_Container")) {
        isCalltingTimer();
        return true;
    }
    if (msg.type == QLatin1String("selectchanged") && msg.sender) {
        CControlUI* parent = msg.sender->GetParent();
        if (!parent || parent->GetName() != QLatin1String("callingListLayoutForOption"))
            return false;
        selectCallLine(msg.sender->GetUserData().toInt());
        return true;
    }
    return false;
}

bool KVUI::clickCallControl(const QString& name)
{
    const QString key = dialPadKey(name);
    if (!key.isEmpty())
        setCallEditText(key);
    else if (name == QLatin1String("changUserBtn"))
        chacgeLogin();
    else if (name == QLatin1String("CalledBtn"))
        doCall(QString());
    else if (name == QLatin1String("reCallBtn"))
        doCall(QStringLiteral("5"));
    else if (name == QLatin1String("answer_btn"))
        doCall(QStringLiteral("4"));
    else if (name == QLatin1String("hangupBtn"))
        hangUpSelectedLine();
    else
        return false;
    return true;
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
        sendKeyToAnsweredCall(key);
    }
    playSound(QStringLiteral("sound/sound.wav"));
}

// A key typed during an answered call also reaches the far end (a voice
// menu, say) as a DTMF tone. The engine drops a tone still being sent when
// the next one starts, so keys typed quickly wait their turn.
void KVUI::sendKeyToAnsweredCall(const QString& key)
{
    if (m_selectedLine < 0 || m_selectedLine >= kCallLines ||
        m_callLines[m_selectedLine].status != QStringLiteral("通话中")) {
        return;
    }
    m_pendingDtmf.append({m_selectedLine, key.at(0).toLatin1()});
    if (m_pendingDtmf.size() == 1)
        sendPendingDtmf();
}

void KVUI::sendPendingDtmf()
{
    const auto [line, key] = m_pendingDtmf.first();
    linphoneSendDtmf(line, key);
    QTimer::singleShot(kDtmfGapMs, this, [this] {
        m_pendingDtmf.removeFirst();
        if (!m_pendingDtmf.isEmpty())
            sendPendingDtmf();
    });
}

void KVUI::doCall(const QString& mode)
{
    if (mode == QLatin1String("4")) {
        answerIncomingCall();
        return;
    }
    const bool incoming = mode == QLatin1String("6");
    QString number;
    QString name;
    if (incoming) {
        number = callerNumberOf(m_incomingStateText);
        name = number == kUnknownCaller ? QString() : GetNameByPhoneNumber(number);
        presentIncomingCall(number, name);
    } else if (!numberForMode(mode, number, name) || !passesNumberChecks(number)) {
        return;
    }
    if (m_inputPhoneText)
        m_inputPhoneText->SetText(QString());
    if (lineOf(number) >= 0) {
        // The same number twice at once: a new caller is turned away.
        if (incoming)
            doHangUp(kIncomingLine, QString());
        return;
    }
    // The checks of a typed number mean nothing for a caller.
    if (!incoming && !mayDial(number))
        return;
    // Redial takes the number even when no line was free for it.
    m_lastNumber = number;
    const int line = incoming ? kIncomingLine : freeOutgoingLine();
    if (line < 0)
        return;
    m_currentNumber = number;
    m_currentName = name;
    setUpLine(line, number, name);
}

bool KVUI::numberForMode(const QString& mode, QString& number, QString& name)
{
    if (mode.isEmpty()) {
        number = m_inputPhoneText ? m_inputPhoneText->GetText() : QString();
        name = GetNameByPhoneNumber(number);
    } else if (mode == QLatin1String("2")) {
        number = m_selectedContactPhone;
        name = m_selectedContactName;
    } else if (mode == QLatin1String("3")) {
        number = m_selectedRecordPhone;
        name = m_selectedRecordName;
    } else if (mode == QLatin1String("5")) {
        if (m_lastNumber.isEmpty() || m_lastNumber == kUnknownCaller)
            return false;
        // The name of the number redialled, not of whoever called meanwhile.
        number = m_lastNumber;
        name = GetNameByPhoneNumber(number);
    } else {
        return false;
    }
    return true;
}

bool KVUI::passesNumberChecks(const QString& number)
{
    if (number.size() < kMinNumberLength || number.size() > kMaxNumberLength) {
        messageBox(this, QStringLiteral("电话不能小于6位号码"));
        return false;
    }
    if (!isDigits(number)) {
        showMessage(this, QStringLiteral("拨打的电话号码有非法字符！请重新输入"));
        return false;
    }
    if (m_account.userType == QLatin1String("0")) {
        showMessage(this, QStringLiteral("您当前是体验用户，只能使用回拨功能！"));
        dialback(number);
        return false;
    }
    return true;
}

// What direct dialling needs beyond a well-formed number.
bool KVUI::mayDial(const QString& number)
{
    if (number == m_account.phone || number == QLatin1Char('0') + m_account.phone) {
        showMessage(this, QStringLiteral("不能拨打自己的号码！"));
        return false;
    }
    if (!linphoneIsRegistered()) {
        if (messageBox(this, QStringLiteral("网络链接失败，通过回拨方式拨打电话吗?"),
                       QStringLiteral("提示"), MessageButtons::YesNo) == MessageAnswer::Yes) {
            dialback(number);
        }
        return false;
    }
    return true;
}

int KVUI::freeOutgoingLine() const
{
    for (int line = 0; line < kOutgoingLines; ++line) {
        if (m_callLines[line].number.isEmpty())
            return line;
    }
    return -1;
}

int KVUI::lineOf(const QString& number) const
{
    for (int line = 0; line < kCallLines; ++line) {
        if (!number.isEmpty() && m_callLines[line].number == number)
            return line;
    }
    return -1;
}

// The caller is shown at once, also when the window waits in the tray; a
// hidden window also tells the desktop.
void KVUI::presentIncomingCall(const QString& number, const QString& name)
{
    m_callLines[kIncomingLine].callType = QStringLiteral("callIn");
    showDialPage();
    if (m_answerButton)
        m_answerButton->SetVisible(true);
    if (!m_windowShown || !isVisible() || isMinimized()) {
        m_tray->systemTrayIcon().showMessage(QStringLiteral("来电"),
                                             name.isEmpty() ? number : name + ' ' + number);
    }
    if (!IsActive())
        FlashWindow();
    BringToFront();
    m_windowShown = true;
}

void KVUI::showDialPage()
{
    if (m_tabHead1)
        m_tabHead1->Selected(true, false);
    showTab(0);
}

// A number a telephone link handed over goes into the number field, with the
// window in front; the user decides whether to call it.
void KVUI::showHandedNumber()
{
    if (!m_inputPhoneText)
        return;
    const QString number = takeHandedNumber();
    if (number.isEmpty())
        return;
    m_inputPhoneText->SetText(number);
    showDialPage();
    BringToFront();
    m_windowShown = true;
}

void KVUI::countMissedCall()
{
    if (!m_missedCalls)
        m_missedCalls = new MissedCallCounter(this, [this] { showTrayTip(); });
    m_missedCalls->callMissed();
}

void KVUI::setUpLine(int line, const QString& number, const QString& name)
{
    showCallPanel();
    CallLine& callLine = m_callLines[line];
    m_selectedLine = line;
    if (line == kIncomingLine) {
        callLine.status = QStringLiteral("来电..");
        m_showCallType->SetBkImage(QStringLiteral("Skins/calledIn.png"));
    } else {
        callLine.callType = QStringLiteral("callOut");
        callLine.status = QStringLiteral("正在呼叫...");
        m_showCallType->SetBkImage(QStringLiteral("Skins/calledOut.png"));
        const bool showOwnNumber = m_whetherShowPhoen && m_whetherShowPhoen->IsSelected();
        linphoneCall(line, dialString(number, showOwnNumber).toUtf8().constData());
    }
    callLine.location.clear();
    if (number != kUnknownCaller)
        startLocationLookup(line, number);
    callLine.number = number;
    callLine.name = name;
    addLineButton(line);
    showSelectedLine();
}

void KVUI::startLocationLookup(int line, const QString& number)
{
    WorkerTask task;
    task.action = QStringLiteral("get_mobile_address");
    task.index = line;
    task.number = number;
    task.url =
        ServiceUrl(Endpoint::NumberLocationServer, QStringLiteral("/smartresult-xml/search.s"))
            .add(QStringLiteral("type"), QStringLiteral("mobile"))
            .add(QStringLiteral("q"), number)
            .toString();
    startWorker(task);
}

QList<COptionUI*> KVUI::lineButtons() const
{
    return m_paintManager.GetOptionGroup(kLineGroup);
}

void KVUI::addLineButton(int line)
{
    auto* holder = dynamic_cast<CContainerUI*>(m_callingOptions);
    if (!holder)
        return;
    auto* button = new COptionUI;
    button->SetName(QString::number(line));
    button->SetUserData(QString::number(line));
    button->SetAttribute(QStringLiteral("group"), kLineGroup);
    button->SetAttribute(QStringLiteral("selectedimage"), QStringLiteral("calling_op_bk.png"));
    button->SetFixedWidth(40);
    button->SetFixedHeight(25);
    if (m_showCallInfoLayout)
        m_showCallInfoLayout->SetVisible(true);
    holder->Add(button);
    const QString& name = m_callLines[line].name;
    button->SetText(name.isEmpty() ? QStringLiteral("通话%1").arg(lineButtons().size()) : name);
    button->SetToolTip(m_callLines[line].number);
    button->Selected(true, false);
    updateCallButton();
}

COptionUI* KVUI::lineButton(int line) const
{
    for (COptionUI* button : lineButtons()) {
        if (button->GetUserData().toInt() == line)
            return button;
    }
    return nullptr;
}

void KVUI::removeLineButton(int line)
{
    auto* holder = dynamic_cast<CContainerUI*>(m_callingOptions);
    COptionUI* button = lineButton(line);
    if (holder && button) {
        button->SetGroup(QString());
        holder->Remove(button);
    }
}

// "CalledBtn" waits while five lines are shown and while a dial-back request
// is under way.
void KVUI::updateCallButton()
{
    if (m_callButton)
        m_callButton->SetEnabled(!m_dialbackRunning && lineButtons().size() < kMaxLineButtons);
}

void KVUI::selectCallLine(int line)
{
    m_selectedLine = line;
    if (COptionUI* button = lineButton(line); button && !button->IsSelected())
        button->Selected(true, false);
    if (line >= 0 && line < kCallLines) {
        const bool incoming = m_callLines[line].callType == QLatin1String("callIn");
        m_showCallType->SetBkImage(incoming ? QStringLiteral("Skins/calledIn.png")
                                            : QStringLiteral("Skins/calledOut.png"));
    }
    showSelectedLine();
}

void KVUI::showSelectedLine()
{
    showCallQuality();
    if (m_selectedLine < 0 || m_selectedLine >= kCallLines)
        return;
    const CallLine& line = m_callLines[m_selectedLine];
    showLineTexts(line.number, line.status, line.location, m_lineDuration[m_selectedLine]);
}

void KVUI::showLineTexts(const QString& number, const QString& status, const QString& location,
                         const CallDuration& duration)
{
    m_calledUserName->SetText(number);
    m_callStatus->SetText(status);
    m_showAddress->SetText(location);
    m_calledTimerH->SetText(timerFieldText(duration.hours));
    m_calledTimerM->SetText(timerFieldText(duration.minutes));
    m_calledTimerS->SetText(timerFieldText(duration.seconds));
}

void KVUI::showCallQuality()
{
    if (!m_callQuality)
        return;
    CallQuality quality;
    const bool shown = m_selectedLine >= 0 && m_selectedLine < kCallLines &&
                       m_callLines[m_selectedLine].status == QStringLiteral("通话中") &&
                       linphoneCallQuality(m_selectedLine, quality);
    m_callQuality->SetVisible(shown);
    if (shown) {
        m_callQuality->SetBkImage(callQualityImage(quality));
        m_callQuality->SetToolTip(callQualityTip(quality));
    }
}

// The advertisement makes way before the panel shows: showing a control lays
// the window out at once, and both together would not fit, so the window
// would grow.
void KVUI::showCallPanel()
{
    if (m_adLayout)
        m_adLayout->SetVisible(false);
    m_calledTimerContainer->SetVisible(true);
    m_showCallInfoLayout->SetVisible(true);
    if (m_tabHead1)
        m_tabHead1->Selected(true, false);
    showTab(0);
    m_hangupButton->SetEnabled(true);
}

void KVUI::hideCallPanel()
{
    m_hangupButton->SetEnabled(false);
    m_showCallInfoLayout->SetVisible(false);
    m_calledTimerContainer->SetVisible(false);
    if (m_adLayout)
        m_adLayout->SetVisible(true);
    showLineTexts(QString(), QString(), QString(), CallDuration{});
}

void KVUI::answerIncomingCall()
{
    CallLine& line = m_callLines[kIncomingLine];
    if (line.number.isEmpty())
        return;
    endRingingLines();
    line.status = QStringLiteral("通话中");
    line.callType = QStringLiteral("callIn");
    m_answeredClock[kIncomingLine].start();
    if (m_answerButton)
        m_answerButton->SetVisible(false);
    selectCallLine(kIncomingLine);
    linphoneAcceptCall();
}

// The engine cancels every own call still ringing as it accepts another one,
// and no setting keeps them: those lines end first, each as a hang-up would,
// rather than being ended by the engine behind the user's back.
void KVUI::endRingingLines()
{
    for (int line = 0; line < kOutgoingLines; ++line) {
        if (!m_callLines[line].number.isEmpty() && linphoneCallRings(line))
            doHangUp(line, QString());
    }
}

// Whatever ends a call, it counts as answered from its answer on.
bool KVUI::isAnswered(int line) const
{
    return m_answeredClock[line].isValid();
}

// The program's end finishes every line as a hang-up would: the far end is
// told, the record keeps the duration; the balance is not asked for any more.
void KVUI::endEveryCall()
{
    m_programEnding = true;
    for (int line = 0; line < kCallLines; ++line) {
        if (!m_callLines[line].number.isEmpty())
            doHangUp(line, QString());
    }
}

void KVUI::hangUpSelectedLine()
{
    if (m_selectedLine >= 0 && m_selectedLine < kCallLines &&
        !m_callLines[m_selectedLine].number.isEmpty()) {
        doHangUp(m_selectedLine, QString());
    }
}

void KVUI::doHangUp(int line, const QString& endText)
{
    if (line < 0 || line >= kCallLines)
        return;
    if (endText.isEmpty())
        linphoneEndCall(line);
    finishLine(line, endText);
    releaseSlot(line);
}

// Everything of a hang-up but the engine's slot: the record, the line, its
// button and the panel.
void KVUI::finishLine(int line, const QString& endText)
{
    ++m_calledListIndex;
    writeConfigValue(QStringLiteral("CalledListIndex"), QString::number(m_calledListIndex));
    if (line == kIncomingLine && m_answerButton)
        m_answerButton->SetVisible(false);
    removeLineButton(line);
    const CallLine ended = m_callLines[line];
    const CallDuration duration = lineDuration(line);
    if (!ended.number.isEmpty())
        recordCall(line, ended, durationText(duration), endText);
    m_callLines[line] = CallLine{};
    m_lineDuration[line] = CallDuration{};
    m_answeredClock[line].invalidate();
    updateCallButton();
    const QList<COptionUI*> remaining = lineButtons();
    if (!remaining.isEmpty()) {
        selectCallLine(remaining.first()->GetUserData().toInt());
    } else {
        m_selectedLine = -1;
        endOfLastCall(ended, duration, endText);
    }
    deleteCalledLogFristElement();
}

void KVUI::recordCall(int line, const CallLine& ended, const QString& timeLen,
                      const QString& endText)
{
    QString state = endText;
    if (line == kIncomingLine) {
        const bool answered = endText == QLatin1String("Call terminated") || isAnswered(line);
        state = answered ? QStringLiteral("answered") : QStringLiteral("missed");
        if (!answered)
            countMissedCall();
    } else if (!m_programEnding) {
        updateRemainderMoney(QString());
    }
    appendCallRecord(ended.name, ended.number, timeLen, ended.callType, state, m_callRecordPath,
                     m_calledListIndex);
    refreshCalledList();
}

// With no call left the panel goes; a call the far end ended stays on it a
// moment, showing how it ended.
void KVUI::endOfLastCall(const CallLine& ended, const CallDuration& duration,
                         const QString& endText)
{
    showCallQuality();
    if (endText.isEmpty()) {
        hideCallPanel();
        return;
    }
    m_hangupButton->SetEnabled(false);
    showLineTexts(ended.number, ended.status, ended.location, duration);
    QTimer::singleShot(kCallEndShownMs, this, [this] {
        if (m_selectedLine < 0)
            hideCallPanel();
    });
}

// The slot is emptied and its text cleared, unless a new caller already took
// the text over.
void KVUI::releaseSlot(int line)
{
    std::lock_guard lock(sipLock);
    QString& text = callStateText[size_t(line)];
    if (isIncomingCallText(text))
        return;
    text.clear();
    callSlots[size_t(line)] = nullptr;
}

// The bridge wakes the poll whenever it writes a text, so a state shows at
// once; the timer stays for the call time. Set up by the first tick.
void KVUI::listenForBridgeState()
{
    m_listensForBridgeState = true;
    QPointer<KVUI> window(this);
    setStateWakeUp([window] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [window] {
                if (window)
                    window->isCalltingTimer();
            },
            Qt::QueuedConnection);
    });
}

void KVUI::isCalltingTimer()
{
    if (!m_listensForBridgeState)
        listenForBridgeState();
    // A message box opened by this poll runs the event loop, and with it
    // further ticks: they wait for the next one.
    if (m_pollRunning)
        return;
    m_pollRunning = true;
    const std::array<QString, kCallLines> texts = takeStateTexts();
    for (int line = 0; line < kCallLines; ++line) {
        if (!texts[line].isEmpty())
            actOnStateText(line, texts[line]);
    }
    showSelectedLine();
    takePendingTexts();
    m_pollRunning = false;
}

// Takes the state texts in one hold of the lock; what the poll consumes is
// cleared in that same hold, so a text the engine writes afterwards is never
// lost.
std::array<QString, KVUI::kCallLines> KVUI::takeStateTexts()
{
    std::array<QString, kCallLines> texts;
    std::lock_guard lock(sipLock);
    for (int slot = 0; slot < kCallLines; ++slot) {
        texts[slot] = callStateText[size_t(slot)];
        if (!isLastingState(texts[slot]))
            callStateText[size_t(slot)].clear();
    }
    return texts;
}

void KVUI::actOnStateText(int line, const QString& text)
{
    CallLine& callLine = m_callLines[line];
    if (line == kIncomingLine && isIncomingCallText(text)) {
        // The slot was taken again before the poll saw the last call end.
        if (!callLine.number.isEmpty()) {
            finishLine(line, isAnswered(line) ? QStringLiteral("Call terminated")
                                              : QStringLiteral("missed"));
        }
        m_callLines[line].status = QStringLiteral("电话呼入");
        m_incomingStateText = text;
        doCall(QStringLiteral("6"));
        return;
    }
    if (callLine.number.isEmpty())
        return;
    if (const auto end = callEnds().find(text); end != callEnds().end()) {
        callLine.status = end->status;
        doHangUp(line, end->endText);
    } else if (text == QLatin1String("Remote ringing")) {
        callLine.status = QStringLiteral("响铃");
    } else if (text == QLatin1String("Call answered")) {
        callLine.status = QStringLiteral("通话中");
        if (!m_answeredClock[line].isValid())
            m_answeredClock[line].start();
        m_lineDuration[line] = lineDuration(line);
    }
}

// The time since the line's call was answered; zero for a call never answered.
CallDuration KVUI::lineDuration(int line) const
{
    const QElapsedTimer& clock = m_answeredClock[line];
    // Rounded: the poll's ticks come a little early or late.
    return clock.isValid() ? durationOf((clock.elapsed() + 500) / 1000) : CallDuration{};
}

void KVUI::dialback(const QString& number)
{
    if (number.isEmpty() || m_dialbackRunning)
        return;
    m_dialbackRunning = true;
    updateCallButton();
    const QString url = ServiceUrl(Endpoint::AccountApiServer, QStringLiteral("/call"))
                            .add(QStringLiteral("uid"), m_account.uid)
                            .add(QStringLiteral("pwd"), scramblePassword(m_account.password))
                            .add(QStringLiteral("called"), number)
                            .add(QStringLiteral("pv"), QStringLiteral("pc"))
                            .add(QStringLiteral("v"), QString::fromLatin1(kProgramVersion))
                            .add(QStringLiteral("sign"), m_account.sign)
                            .toString();
    runInBackground(
        this, [url] { return httpGet(url, QString()); },
        [this](const QString& answer) {
            m_dialbackRunning = false;
            updateCallButton();
            const QString result =
                findValue(QStringLiteral("result"), answer, QLatin1Char(','), QLatin1Char(':'));
            const QString message = dialbackMessage(result);
            if (!message.isEmpty())
                showMessage(nullptr, message);
        });
}

void KVUI::chacgeLogin()
{
    if (!lineButtons().isEmpty()) {
        messageBox(nullptr, QStringLiteral("正在通话中，无法切换"));
        return;
    }
    // The login window comes first: when it cannot be made, this window stays
    // registered and in charge rather than leaving a process with no window.
    const auto& openLoginWindow = mainWindowHooks().openLoginWindow;
    if (!openLoginWindow || !openLoginWindow())
        return;
    linphoneUnregister();
    m_tray->remove();
    mainWindow = nullptr;
    Close();
}
