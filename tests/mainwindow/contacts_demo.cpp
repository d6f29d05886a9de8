// Logs a demo account in like login_demo and then shows one of the contact
// and chat windows filled as a user would, or the audio settings, for the
// README's pictures. The window's title gets " - 演示" once it is ready, which
// scripts/screenshot waits for (-n 演示).
//   contacts_demo NUMBER PASSWORD contacts|dialog|chat|audio   (in the installation folder)
#include "account_windows.h"
#include "control_ui.h"
#include "kv_dialog.h"
#include "kvui.h"
#include "list_ui.h"
#include "login_win.h"
#include "sip_core.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {

// Appends to whatever title the window already has, so marking one window twice would add the
// suffix twice.
void markReady(QWidget* window)
{
    window->setWindowTitle(window->windowTitle() + QStringLiteral(" - 演示"));
}

// Returns null while no main window exists, so main's start-up condition can be polled before the
// window is created.
CListUI* contactList()
{
    return mainWindow ? mainWindow->paintManager().FindControl<CListUI>(QStringLiteral("Maillist"))
                      : nullptr;
}

// Clicks the button behind tab_heade2 to switch pages, then selects row 1 and sends it itemclick,
// as a user's click would. Row 1 exists because main waits for GetCount() > 1.
void showContacts()
{
    auto* tab = qobject_cast<QAbstractButton*>(
        mainWindow->paintManager().FindControl(QStringLiteral("tab_heade2"))->widget());
    tab->click();
    contactList()->SelectItem(1);
    contactList()->GetItemAt(1)->notify(QStringLiteral("itemclick"));
}

// Runs the step once the condition holds, checking every 200 ms.
void when(std::function<bool()> condition, std::function<void()> step)
{
    // The timer has no parent and frees itself with deleteLater once the condition first holds; if
    // the condition never holds, it keeps polling for as long as the program runs.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, condition, step] {
        if (!condition())
            return;
        timer->deleteLater();
        step();
    });
    timer->start(200);
}

// Returns the first top-level KVDialog in topLevelWidgets' order, or null if none is open.
KVDialog* openChat()
{
    mainWindow->openCahtDialog(QStringLiteral("900900"));
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* chat = qobject_cast<KVDialog*>(widget))
            return chat;
    }
    return nullptr;
}

// Takes the same path as a user: text into wordEdit, then click on the send button.
void send(KVDialog* chat, const QString& text)
{
    chat->paintManager().FindControl(QStringLiteral("wordEdit"))->SetText(text);
    chat->paintManager().FindControl(QStringLiteral("sendChatContentBtn"))->notify("click");
}

void chatWithTheEcho()
{
    KVDialog* chat = openChat();
    // Parented to the chat dialog, so the polling stops with it. Each tick takes the main window's
    // pending texts.
    auto* poll = new QTimer(chat);
    QObject::connect(poll, &QTimer::timeout, [] {
        if (mainWindow)
            mainWindow->takePendingTexts();
    });
    poll->start(200);
    // Counts the "聊天助手   " headers in the pane: one means the first reply has come, two the
    // second.
    const auto paneHas = [chat](int count) {
        return chat->paintManager()
                   .FindControl(QStringLiteral("chatContent"))
                   ->GetText()
                   .count(QStringLiteral("聊天助手   ")) >= count;
    };
    // The three waits form a chain. Once history is loaded, the first message goes out. Each reply
    // then triggers the next step, and the window is marked ready after the second reply.
    when([chat] { return chat->isHistoryLoaded(); },
         [chat] { send(chat, QStringLiteral("你好，聊天助手！")); });
    when([paneHas] { return paneHas(1); },
         [chat] { send(chat, QStringLiteral("通讯录换了电脑也还在吗？")); });
    when([paneHas] { return paneHas(2); }, [chat] { markReady(chat); });
}

// audio skips the contacts page. Every other page first shows contacts, and any page name not
// matched, not only chat, ends in the chat path.
void runPage(const QString& page)
{
    if (page == QLatin1String("audio")) {
        mainWindow->openAudioSettings();
        markReady(mainWindow->audioSettings());
        return;
    }
    showContacts();
    if (page == QLatin1String("contacts")) {
        markReady(mainWindow);
    } else if (page == QLatin1String("dialog")) {
        mainWindow->paintManager()
            .FindControl(QStringLiteral("edit_mailList_info"))
            ->notify("click");
        // Marks every top-level window titled 通讯录管理 opened by the click.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->windowTitle() == QStringLiteral("通讯录管理"))
                markReady(widget);
        }
    } else {
        chatWithTheEcho();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (linphoneInit() != 0)
        return 1;
    CPaintManagerUI::SetInstance(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Three arguments plus the program name are needed. A login window that fails to open gives
    // the same usage message.
    LoginWin* login = args.size() == 4 ? openLoginWindow(false) : nullptr;
    if (!login) {
        std::fprintf(stderr, "usage: contacts_demo NUMBER PASSWORD contacts|dialog|chat|audio "
                             "(in the installation folder)\n");
        linphoneUninit(0);
        return 2;
    }
    connectAccountWindows();
    mainWindow = new KVUI;
    login->paintManager().FindControl(QStringLiteral("user"))->SetText(args[1]);
    login->paintManager().FindControl(QStringLiteral("password"))->SetText(args[2]);
    login->doLogin();
    // Waits until the list has more than one row and the main window is visible, then runs the
    // page named on the command line.
    when([] { return contactList() && contactList()->GetCount() > 1 && mainWindow->isVisible(); },
         [page = args[3]] { runPage(page); });
    const int code = CPaintManagerUI::MessageLoop();
    // Runs on the normal path as well as after a usage error.
    linphoneUninit(0);
    return code;
}
