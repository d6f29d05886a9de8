// Times what the user waits for around a call between two subscribers, for
// bench/call_state_latency: the click on "呼叫" until the INVITE reaches the
// far end through the SIP server, and the far end's answer until "通话中"
// shows in the call panel. Starts its own local service; prints one line per
// call ("invite MS answer MS").
//   call_latency_demo RUNS
#include "button_ui.h"
#include "control_ui.h"
#include "kvui.h"
#include "local_service.h"
#include "paint_manager_ui.h"
#include "sign.h"
#include "sip_agent.h"
#include "sip_core.h"
#include "sip_operations.h"
#include "test_installation.h"
#include "ui_application.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cstdio>

namespace {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

KVUI* openMainWindow()
{
    mainWindow = new KVUI;
    AccountRecord& account = mainWindow->accountRecord();
    account.phone = QStringLiteral("13800000001");
    account.uid = QStringLiteral("100001");
    account.password = QStringLiteral("123456");
    account.sign = makeSign(account.uid + account.salt);
    mainWindow->Create(nullptr, QStringLiteral("Kelvox网络电话"), 0, 0, 300, 550);
    mainWindow->ShowWindow();
    linphoneRegister("13800000001", "123456", true);
    return waitUntil([] { return linphoneIsRegistered(); }) ? mainWindow : nullptr;
}

void click(KVUI& window, const char* name)
{
    QTest::mouseClick(window.paintManager().FindControl(QString::fromLatin1(name))->widget(),
                      Qt::LeftButton);
}

// One call to the agent: the two waits in milliseconds, or false.
bool timeOneCall(KVUI& window, SipAgent& agent, double& invite, double& answer)
{
    window.paintManager()
        .FindControl(QStringLiteral("input_phoneText"))
        ->SetText(QStringLiteral("13800000002"));
    QElapsedTimer clock;
    clock.start();
    click(window, "CalledBtn");
    if (agent.waitFor("incoming", std::chrono::seconds(10)).empty())
        return false;
    invite = clock.nsecsElapsed() / 1e6;
    CControlUI* status = window.paintManager().FindControl(QStringLiteral("callstatus"));
    agent.command("answer");
    clock.restart();
    if (!waitUntil([&] { return status->GetText() == QStringLiteral("通话中"); }))
        return false;
    answer = clock.nsecsElapsed() / 1e6;
    click(window, "hangupBtn");
    return !agent.waitFor("Released", std::chrono::seconds(10)).empty();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    setupUiApplication();
    const int runs = argc > 1 ? std::atoi(argv[1]) : 10;
    LocalService service(LocalService::Parts::WithSip);
    TestInstallation installation(service.serversConf());
    if (linphoneInit() != 0)
        return 1;
    KVUI* window = openMainWindow();
    SipAgent agent("13800000002", "123456", service.sipPort());
    if (!window || agent.waitFor("registered").empty()) {
        std::fprintf(stderr, "call_latency_demo: no registration\n");
        return 1;
    }
    for (int run = 0; run < runs; ++run) {
        double invite = 0;
        double answer = 0;
        if (!timeOneCall(*window, agent, invite, answer)) {
            std::fprintf(stderr, "call_latency_demo: call %d did not go through\n", run);
            return 1;
        }
        std::printf("invite %.1f answer %.1f\n", invite, answer);
        std::fflush(stdout);
    }
    delete window;
    linphoneUninit(0);
    return 0;
}
