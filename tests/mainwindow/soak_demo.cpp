// Long runs of the main window for the bench scripts, against a local service
// of its own: prints its figures as "name value" lines.
//   soak_demo calls N    N calls in a row mixing every way a call ends
//                        (bench/call_soak)
//   soak_demo chat N     N texts to the echo number, each waiting for its echo
//                        (bench/chat_soak)
//   soak_demo lines      six lines at once and a seventh, incoming call
//                        (bench/seven_lines)
#include "ansi_text.h"
#include "kv_dialog.h"
#include "local_service.h"
#include "main_window_session.h"
#include "option_ui.h"
#include "sip_agent.h"
#include "sip_core.h"
#include "sip_operations.h"
#include "test_installation.h"
#include "ui_application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace {

const QString kDemo = QStringLiteral("13800000001");

void print(const char* name, qint64 value)
{
    std::printf("%s %lld\n", name, static_cast<long long>(value));
    std::fflush(stdout);
}

// A field of /proc/self/status ("VmRSS", "Threads"), as a number.
qint64 processStatus(const QByteArray& field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

qint64 openFileCount()
{
    return QDir(QStringLiteral("/proc/self/fd"))
        .entryList(QDir::NoDotAndDotDot | QDir::System)
        .size();
}

// Memory, descriptors and threads of the softphone at one point of the run.
void printProcess(const char* when)
{
    // Memory the allocator keeps after it was freed is no growth of the program.
    malloc_trim(0);
    const QByteArray suffix = QByteArray("_") + when;
    print(("rss_kib" + suffix).constData(), processStatus("VmRSS"));
    // What the program holds of it: memory in use in every allocator arena.
    const struct mallinfo2 heap = mallinfo2();
    print(("heap_kib" + suffix).constData(), qint64((heap.uordblks + heap.hblkhd) / 1024));
    print(("fds" + suffix).constData(), openFileCount());
    print(("threads" + suffix).constData(), processStatus("Threads"));
    print(("widgets" + suffix).constData(), QApplication::allWidgets().size());
}

// What the program's own event loop does between two events: deferred
// deletions included, which the waits here never run.
void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

CControlUI* control(KVUI& window, const char* name)
{
    return window.paintManager().FindControl(QString::fromLatin1(name));
}

QString textOf(KVUI& window, const char* name)
{
    return control(window, name)->GetText();
}

QList<COptionUI*> lineButtons(KVUI& window)
{
    return window.paintManager().GetOptionGroup(QStringLiteral("callingoption"));
}

bool lineFree(KVUI& window)
{
    return !control(window, "hangupBtn")->IsEnabled() && lineButtons(window).isEmpty();
}

void dial(KVUI& window, const QString& number)
{
    control(window, "input_phoneText")->SetText(number);
    gui::click(window, QStringLiteral("CalledBtn"));
}

bool showsStatus(KVUI& window, const QString& status, int timeoutMs = 15000)
{
    return gui::waitUntil([&] { return textOf(window, "callstatus") == status; }, timeoutMs);
}

// One call ending the way its kind says; false when its line did not come free.
bool oneCall(KVUI& window, int kind)
{
    switch (kind) {
    case 0: // answered, the user hangs up a second later
        dial(window, QStringLiteral("02000000001"));
        if (showsStatus(window, QStringLiteral("通话中")))
            QTest::qWait(1000);
        gui::click(window, QStringLiteral("hangupBtn"));
        break;
    case 1: // busy
        dial(window, QStringLiteral("02000000003"));
        break;
    case 2: // no answer: the user gives up after a second of ringing
        dial(window, QStringLiteral("02000000004"));
        if (showsStatus(window, QStringLiteral("响铃")))
            QTest::qWait(1000);
        gui::click(window, QStringLiteral("hangupBtn"));
        break;
    case 3: // answered, the far end hangs up
        dial(window, QStringLiteral("02000000005"));
        break;
    default: // the user hangs up while it is still being placed
        dial(window, QStringLiteral("02000000001"));
        gui::click(window, QStringLiteral("hangupBtn"));
        break;
    }
    return gui::waitUntil([&] { return lineFree(window); }, 20000);
}

// What the record list costs the window with the whole history: a rebuild (as
// after every hang-up, here by a filter) and the opening of the first group.
void printListCosts(KVUI& window)
{
    gui::click(window, QStringLiteral("tab_heade3"));
    QElapsedTimer clock;
    clock.start();
    gui::selectComboItem(window, QStringLiteral("sortCombo"), QStringLiteral("拨出记录"));
    print("list_rebuild_ms", clock.elapsed());
    clock.restart();
    gui::clickRow(session::recordList(window), 0);
    print("node_open_ms", clock.elapsed());
    print("rows_shown", session::recordList(window)->GetCount());
}

int runCalls(KVUI& window, int count)
{
    QElapsedTimer clock;
    clock.start();
    int busyLines = 0;
    for (int call = 1; call <= count; ++call) {
        if (!oneCall(window, call % 5)) {
            ++busyLines;
            gui::click(window, QStringLiteral("hangupBtn"));
        }
        settle();
        if (call == 20)
            printProcess("after_20");
    }
    gui::waitUntil([&] { return session::recordFile(kDemo).records().size() >= count; }, 10000);
    printProcess("at_end");
    printListCosts(window);
    print("calls", count);
    print("lines_left_busy", busyLines);
    print("records", session::recordFile(kDemo).records().size());
    print("seconds", clock.elapsed() / 1000);
    return 0;
}

KVDialog* chatWindowOf(const QString& peer)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* chat = qobject_cast<KVDialog*>(widget);
        if (chat && chat->peer() == peer)
            return chat;
    }
    return nullptr;
}

int historyLines(const QString& peer)
{
    QFile history(KVDialog::historyPathOf(peer));
    return history.open(QIODevice::ReadOnly) ? int(history.readAll().count('\n')) : 0;
}

int runChat(KVUI& window, int count)
{
    const QString echo = QStringLiteral("900900");
    window.openCahtDialog(echo);
    KVDialog* chat = chatWindowOf(echo);
    if (!chat || !gui::waitUntil([&] { return chat->isHistoryLoaded(); }))
        return 1;
    QElapsedTimer clock;
    clock.start();
    int late = 0;
    for (int text = 1; text <= count; ++text) {
        chat->paintManager()
            .FindControl(QStringLiteral("wordEdit"))
            ->SetText(QStringLiteral("回声测试 %1").arg(text));
        gui::click(*chat, QStringLiteral("sendChatContentBtn"));
        if (!gui::waitUntil([&] { return historyLines(echo) >= 2 * text; }, 10000))
            ++late;
        settle();
        if (text == 100)
            printProcess("after_100");
    }
    gui::waitUntil([&] { return historyLines(echo) >= 2 * count; }, 10000);
    printProcess("at_end");
    QFile file(KVDialog::historyPathOf(echo));
    file.open(QIODevice::ReadOnly);
    const QString history = fromAnsi(file.readAll());
    int lost = 0;
    for (int text = 1; text <= count; ++text) {
        const QString sent = QStringLiteral("回声测试 %1\n").arg(text);
        lost += history.count(sent) == 2 ? 0 : 1;
    }
    // What the open conversation holds, against what stays once it is closed.
    gui::click(*chat, QStringLiteral("closeBtn2"));
    gui::waitUntil([&] { return !chatWindowOf(echo); });
    QTest::qWait(500);
    printProcess("after_close");
    print("texts", count);
    print("texts_without_both_entries", lost);
    print("echoes_later_than_10s", late);
    print("history_lines", historyLines(echo));
    print("seconds", clock.elapsed() / 1000);
    return 0;
}

// Shows each line in the panel, as the user does by its button, and prints
// what the panel says about it.
void printLines(KVUI& window, const char* when)
{
    for (COptionUI* button : lineButtons(window)) {
        QTest::mouseClick(button->widget(), Qt::LeftButton);
        std::printf("%s line %s %s %s\n", when, qPrintable(button->GetUserData()),
                    qPrintable(textOf(window, "calledUserName")),
                    textOf(window, "callstatus").toUtf8().constData());
    }
    std::fflush(stdout);
}

int runLines(KVUI& window, const LocalService& service)
{
    for (const char* number :
         {"02000000001", "02000000004", "02000000011", "02000000014", "02000000021"})
        dial(window, QString::fromLatin1(number));
    // The sixth line from the record list, as the dial button rests at five.
    gui::click(window, QStringLiteral("tab_heade3"));
    gui::clickRow(session::recordList(window), 0);
    session::clickInRow(window, 1, QStringLiteral("calledListItemBtn"));
    SipAgent caller("13800000002", "123456", service.sipPort());
    caller.waitFor("registered");
    caller.command("call 13800000001");
    gui::waitUntil([&] { return control(window, "answer_btn")->IsVisible(); }, 15000);
    QTest::qWait(4000); // every outgoing line has rung or been answered by now
    print("lines_shown", lineButtons(window).size());
    printLines(window, "ringing");
    gui::click(window, QStringLiteral("answer_btn"));
    QTest::qWait(2000);
    printLines(window, "answered");
    int hangUps = 0;
    while (!lineFree(window) && hangUps++ < 10) {
        gui::click(window, QStringLiteral("hangupBtn"));
        QTest::qWait(300);
    }
    gui::waitUntil([&] { return session::recordFile(kDemo).records().size() >= 8; }, 15000);
    const QList<CallRecord> records = session::recordFile(kDemo).records();
    print("records_written", records.size() - 1); // less the one made beforehand
    for (const CallRecord& record : records)
        std::printf("record %s %s %s\n", qPrintable(record.phone), qPrintable(record.calledType),
                    qPrintable(record.state));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setupUiApplication();
    const QByteArray mode = argc > 1 ? argv[1] : "";
    const int count = argc > 2 ? std::atoi(argv[2]) : 0;
    LocalService service(LocalService::Parts::WithSip);
    TestInstallation installation(service.serversConf());
    if (linphoneInit() != 0)
        return 1;
    if (mode == "lines")
        session::recordFile(kDemo).append(
            session::record(QStringLiteral("02000000031"), 1, QStringLiteral("callOut"), {}));
    KVUI& window = session::openMainWindow(kDemo, QStringLiteral("100001"));
    linphoneRegister("13800000001", "123456", true);
    if (!gui::waitUntil([] { return linphoneIsRegistered(); }, 15000)) {
        std::fprintf(stderr, "soak_demo: no registration\n");
        return 1;
    }
    gui::MessageBoxes boxes; // no box may wait for an answer
    int result = 2;
    if (mode == "calls" && count > 0)
        result = runCalls(window, count);
    else if (mode == "chat" && count > 0)
        result = runChat(window, count);
    else if (mode == "lines")
        result = runLines(window, service);
    else
        std::fprintf(stderr, "usage: soak_demo calls N | chat N | lines\n");
    gui::deleteAllWindows();
    linphoneUninit(0);
    return result;
}
