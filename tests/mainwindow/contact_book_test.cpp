// The contact page and the contact dialog against the local calling service:
// the demo book, adding, editing and deleting with Chinese names, the
// service's refusals, and the selection rules of the toolbar.
#include "address_book_dialog.h"
#include "find_value.h"
#include "gui_test_kit.h"
#include "http_client.h"
#include "kv_dialog.h"
#include "kvui.h"
#include "list_ui.h"
#include "main_window_session.h"
#include "password.h"
#include "service_url.h"
#include "sign.h"
#include "test_installation.h"

#include <QApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TestInstallation* installation = nullptr;

class ContactEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        // Uses the fixture server configuration; unlike the other two files, no service object is
        // created here.
        installation = new TestInstallation(TestInstallation::fixtureServersConf());
    }
    void TearDown() override { delete installation; }
};

const auto* const environment = testing::AddGlobalTestEnvironment(new ContactEnvironment);

struct Subscriber
{
    QString phone;
    QString uid;
};

// A new subscriber with an empty book, so that tests running side by side
// never share one.
Subscriber registerSubscriber()
{
    // The time's last six digits plus a two-digit serial keep the numbers apart between calls and
    // runs. For example, a time ending in 123456 with serial 7 gives "13712345607".
    static int serial = 0;
    const QString phone =
        QStringLiteral("137%1%2")
            .arg(QDateTime::currentMSecsSinceEpoch() % 1000000, 6, 10, QLatin1Char('0'))
            .arg(++serial % 100, 2, 10, QLatin1Char('0'));
    // Registers at /reg on AccountApiServer with the scrambled password and the sign of phone plus
    // salt. The uid is read from the answer's comma-separated "key:value" fields.
    const QString answer =
        httpGet(ServiceUrl(Endpoint::AccountApiServer, QStringLiteral("/reg"))
                    .add(QStringLiteral("phone"), phone)
                    .add(QStringLiteral("pwd"), scramblePassword(QStringLiteral("123456")))
                    .add(QStringLiteral("sign"), makeSign(phone + QString::fromLatin1(kSignSalt)))
                    .toString(),
                QString());
    return {phone, findValue(QStringLiteral("uid"), answer, QLatin1Char(','), QLatin1Char(':'))};
}

class ContactBookTest : public testing::Test
{
protected:
    void SetUp() override { installation->clearSettings(); }
    void TearDown() override { gui::deleteAllWindows(); }

    // Keeps the subscriber so serviceBook can sign with its uid, then opens the contact page.
    KVUI& openMainWindow(const Subscriber& subscriber)
    {
        m_subscriber = subscriber;
        session::openMainWindow(subscriber.phone, subscriber.uid);
        gui::click(*mainWindow, "tab_heade2");
        return *mainWindow;
    }

    KVUI& openNewSubscriber() { return openMainWindow(registerSubscriber()); }

    CListUI* list() { return gui::control<CListUI>(*mainWindow, "Maillist"); }
    int rows() { return list()->GetCount(); }
    QString rowText(int row, const char* name)
    {
        return mainWindow->paintManager()
            .FindSubControlByName(list()->GetItemAt(row), QString::fromLatin1(name))
            ->GetText();
    }
    // Returns every row's name in row order, hidden rows included.
    QStringList names()
    {
        QStringList shown;
        for (int row = 0; row < rows(); ++row)
            shown.append(rowText(row, "user_text"));
        return shown;
    }

    // The book as the service keeps it.
    QString serviceBook()
    {
        return httpGet(ServiceUrl(Endpoint::WapServer, QStringLiteral("/pcphone/getContacts.php"))
                           .add(QStringLiteral("uid"), m_subscriber.uid)
                           .add(QStringLiteral("sign"),
                                makeSign(m_subscriber.uid + QString::fromLatin1(kSignSalt)))
                           .toString(),
                       QString());
    }

    // Records a failure and returns nullptr if no dialog opened; callers ASSERT on it.
    addressBookDialog* openDialog(const char* button)
    {
        gui::click(*mainWindow, button);
        auto* dialog =
            dynamic_cast<addressBookDialog*>(gui::findWindow(QStringLiteral("addressBookDialog")));
        EXPECT_NE(dialog, nullptr);
        return dialog;
    }

    // Empties both fields before typing, so nothing from the previous case stays in them.
    void fill(addressBookDialog& dialog, const QString& name, const QString& phone)
    {
        gui::control(dialog, "ContactesName")->SetText(QString());
        gui::control(dialog, "ContactesPhone")->SetText(QString());
        gui::typeText(dialog, "ContactesName", name);
        gui::typeText(dialog, "ContactesPhone", phone);
    }

    // Saves and waits for the answer's message.
    QString save(addressBookDialog& dialog)
    {
        const int before = int(m_boxes.shown().size());
        gui::click(dialog, "saveContacetBtn");
        EXPECT_TRUE(m_boxes.waitFor(before + 1, 10000));
        return m_boxes.last().text;
    }

    Subscriber m_subscriber;
    gui::MessageBoxes m_boxes;
};

TEST_F(ContactBookTest, DemoBookIsShownNewestFirstAndFiltersAsTheUserTypes)
{
    KVUI& window = openMainWindow({QStringLiteral("13800000001"), QStringLiteral("100001")});
    ASSERT_TRUE(gui::waitUntil([&] { return rows() == 6; }, 10000));
    // Newest first, so the chat assistant (900900) is on top.
    EXPECT_EQ(names(), (QStringList{"聊天助手", "提示音", "忙音测试", "回声测试", "李四", "张三"}));
    EXPECT_EQ(rowText(0, "phoneText_Number"), QStringLiteral("900900"));
    // The cornetID control of this demo row is hidden.
    EXPECT_FALSE(window.paintManager()
                     .FindSubControlByName(list()->GetItemAt(0), QStringLiteral("cornetID"))
                     ->IsVisible());
    EXPECT_EQ(window.GetNameByPhoneNumber(QStringLiteral("13800000002")), QStringLiteral("张三"));
    // An unknown number gives an empty name.
    EXPECT_EQ(window.GetNameByPhoneNumber(QStringLiteral("13800000009")), QString());

    // Opening the page again fetches nothing more: no row is doubled.
    gui::click(window, "tab_heade1");
    gui::click(window, "tab_heade2");
    // Waits long enough for a second fetch to have landed, had one been sent.
    QTest::qWait(300);
    EXPECT_EQ(rows(), 6);

    const auto visibleNames = [&](const QString& search) {
        gui::control(window, "searchContact")->SetText(search);
        QStringList shown;
        for (int row = 0; row < rows(); ++row) {
            if (list()->GetItemAt(row)->IsVisible())
                shown.append(rowText(row, "user_text"));
        }
        return shown;
    };
    EXPECT_EQ(visibleNames("ls"), QStringList{"李四"});
    EXPECT_EQ(visibleNames("zhangsan"), QStringList{"张三"});
    EXPECT_EQ(visibleNames("测试"), (QStringList{"忙音测试", "回声测试"}));
    // A digit search matches on phone numbers; three demo contacts contain this one.
    EXPECT_EQ(visibleNames("0200000000"), (QStringList{"提示音", "忙音测试", "回声测试"}));
    // An empty search shows every row again.
    EXPECT_EQ(visibleNames(""), names());

    // A double click on a contact, or its chat button, opens one conversation.
    gui::doubleClickRow(list(), 0);
    auto* chat = dynamic_cast<KVDialog*>(gui::findWindow(QStringLiteral("KVDialog")));
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->peer(), QStringLiteral("900900"));
    EXPECT_EQ(gui::control(*chat, "mainTitle")->GetText(), QStringLiteral("与聊天助手聊天"));
    // chat_btn on the same selected row brings back the open window instead of a second one; its
    // slot is the one isOpenJudgeByphone reports.
    gui::click(window, "chat_btn");
    EXPECT_EQ(window.isOpenJudgeByphone(QStringLiteral("900900")), int(chat->slot()));
    EXPECT_EQ(QApplication::topLevelWidgets().count(chat), 1);
    EXPECT_TRUE(m_boxes.shown().isEmpty());
    gui::click(*chat, "closebtn");
    // After closebtn, the peer has no open slot at once.
    EXPECT_EQ(window.isOpenJudgeByphone(QStringLiteral("900900")), -1);
}

TEST_F(ContactBookTest, AddEditAndDeleteReachTheServiceWithChineseNames)
{
    KVUI& window = openNewSubscriber();
    addressBookDialog* dialog = openDialog("add_mailList_info");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(gui::control(*dialog, "currentInfo")->GetText(), QStringLiteral("添加通讯："));
    // The dialog is a child of the main window, and a second click on add opens no second dialog.
    EXPECT_EQ(dialog->parentWidget(), &window);
    // One dialog at a time.
    gui::click(window, "add_mailList_info");
    EXPECT_EQ(window.findChildren<addressBookDialog*>().size(), 1);

    fill(*dialog, QStringLiteral("王五"), QStringLiteral("13912345678"));
    EXPECT_EQ(save(*dialog), QStringLiteral("添加成功"));
    EXPECT_EQ(m_boxes.last().owner, dialog);
    // After a successful addition the name field is cleared and the dialog stays open for another
    // one.
    EXPECT_EQ(gui::control(*dialog, "ContactesName")->GetText(), QString());
    fill(*dialog, QStringLiteral("赵六"), QStringLiteral("123"));
    EXPECT_EQ(save(*dialog), QStringLiteral("添加成功"));
    EXPECT_EQ(names(), (QStringList{"赵六", "王五"}));
    EXPECT_EQ(list()->GetCurSel(), 0);
    // The window lists newest first, but the service book lists in adding order. The cornet is the
    // phone's last four digits; "123", shorter than four, is kept whole.
    const QStringList records = serviceBook().split(',');
    ASSERT_EQ(records.size(), 2);
    EXPECT_TRUE(records[0].startsWith(QStringLiteral("王五:13912345678:5678:")))
        << records[0].toStdString();
    EXPECT_TRUE(records[1].startsWith(QStringLiteral("赵六:123:123:"))) << records[1].toStdString();
    gui::click(*dialog, "cancelBtn");

    // Edit changes the contact selected when the dialog opened, even when
    // another row is selected before saving.
    gui::clickRow(list(), 1);
    dialog = openDialog("edit_mailList_info");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(gui::control(*dialog, "currentInfo")->GetText(), QStringLiteral("修改通讯："));
    EXPECT_EQ(gui::control(*dialog, "ContactesName")->GetText(), QStringLiteral("王五"));
    // Selects another row before saving, to show that the edit target was fixed when the dialog
    // opened.
    gui::clickRow(list(), 0);
    fill(*dialog, QStringLiteral("王五一"), QStringLiteral("13912345679"));
    EXPECT_EQ(save(*dialog), QStringLiteral("修改成功"));
    EXPECT_EQ(names(), (QStringList{"赵六", "王五一"}));
    EXPECT_TRUE(serviceBook().startsWith(QStringLiteral("王五一:13912345679:5679:")));
    // After an edit the dialog closes, unlike after an addition.
    EXPECT_TRUE(gui::waitUntil([] { return !gui::findWindow("addressBookDialog"); }));

    // Delete asks first; the rows left keep a selection until none is left.
    gui::clickRow(list(), 0);
    gui::click(window, "del_mailList_info");
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("确认删除吗？"));
    EXPECT_EQ(m_boxes.last().caption, QStringLiteral("Kelvox提示"));
    // No answer was scripted for the confirmation, so nothing was deleted.
    EXPECT_EQ(rows(), 2);
    // Each pass answers Yes and waits for two boxes, the confirmation and the result. It then
    // checks the names left: first "王五一", then none.
    for (const char* left : {"王五一", ""}) {
        m_boxes.answerNext(MessageAnswer::Yes);
        const int before = int(m_boxes.shown().size());
        gui::click(window, "del_mailList_info");
        ASSERT_TRUE(m_boxes.waitFor(before + 2, 10000));
        EXPECT_EQ(m_boxes.last().text, QStringLiteral("删除成功"));
        EXPECT_TRUE(gui::waitUntil([&] { return names().join("") == left; }));
    }
    EXPECT_EQ(serviceBook(), QString());
    gui::click(window, "del_mailList_info");
    // With no rows left, deletion is refused with a request to pick a record.
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("请选择要删除的记录"));
}

// Rows arriving above the selected contact (a fetch landing after an
// addition) leave the toolbar acting on that same contact.
TEST_F(ContactBookTest, SelectionFollowsItsContactWhenRowsArriveAbove)
{
    KVUI& window = openNewSubscriber();
    addressBookDialog* dialog = openDialog("add_mailList_info");
    ASSERT_NE(dialog, nullptr);
    fill(*dialog, QStringLiteral("王五"), QStringLiteral("13912345678"));
    EXPECT_EQ(save(*dialog), QStringLiteral("添加成功"));
    gui::click(*dialog, "cancelBtn");
    gui::clickRow(list(), 0);

    // Two records arrive above the selected contact. The selection moves with 王五, now row 2.
    window.fetchContacts(QStringLiteral("赵六:13900000001:0001:990001,"
                                        "孙七:13900000002:0002:990002"));
    ASSERT_TRUE(gui::waitUntil([&] { return rows() == 3; }));
    EXPECT_EQ(names(), (QStringList{"孙七", "赵六", "王五"}));

    gui::click(window, "chat_btn");
    auto* chat = dynamic_cast<KVDialog*>(gui::findWindow(QStringLiteral("KVDialog")));
    ASSERT_NE(chat, nullptr);
    // The chat opens with the phone of the contact that stayed selected.
    EXPECT_EQ(chat->peer(), QStringLiteral("13912345678"));
    gui::click(*chat, "closebtn");

    dialog = openDialog("edit_mailList_info");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(gui::control(*dialog, "ContactesName")->GetText(), QStringLiteral("王五"));
    fill(*dialog, QStringLiteral("王五一"), QStringLiteral("13912345679"));
    EXPECT_EQ(save(*dialog), QStringLiteral("修改成功"));
    EXPECT_EQ(names(), (QStringList{"孙七", "赵六", "王五一"}));
    EXPECT_TRUE(serviceBook().startsWith(QStringLiteral("王五一:13912345679:5679:")));
}

TEST_F(ContactBookTest, BadInputAndTheServiceRefusalsAreShown)
{
    openNewSubscriber();
    addressBookDialog* dialog = openDialog("add_mailList_info");
    ASSERT_NE(dialog, nullptr);
    // In order: a hyphen is an illegal phone character; the name is empty; the phone is empty; the
    // name contains a comma; a lone space counts as no name, with its own wording.
    const struct
    {
        const char* name;
        const char* phone;
        const char* message;
    } cases[] = {
        {"王五", "139-1234", "电话号码有非法字符！"},
        {"", "13912345678", "请输入联系人姓名！"},
        {"王五", "", "请输入联系人电话号码"},
        {"王,五", "13912345678", "联系人姓名不能含有逗号或冒号"},
        {" ", "13912345678", "请输入联系人姓名"},
    };
    for (const auto& c : cases) {
        fill(*dialog, QString::fromUtf8(c.name), QString::fromUtf8(c.phone));
        EXPECT_EQ(save(*dialog), QString::fromUtf8(c.message)) << c.name << " " << c.phone;
    }
    // No refused case added a row or reached the service's book.
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(serviceBook(), QString());
}

// The toolbar's call and chat buttons and edit need a selected contact; the
// dial page's add button needs none.
TEST_F(ContactBookTest, ToolbarWithoutASelectedContactSaysSo)
{
    KVUI& window = openNewSubscriber();
    // Each of these buttons, with nothing selected, shows the same box owned by the main window.
    for (const char* button : {"kelvoxbtn_list", "chat_btn", "edit_mailList_info"}) {
        gui::click(window, button);
        EXPECT_EQ(m_boxes.last().text, QStringLiteral("请选择一条通讯录")) << button;
        EXPECT_EQ(m_boxes.last().owner, &window);
    }
    EXPECT_EQ(gui::findWindow(QStringLiteral("addressBookDialog")), nullptr);
    EXPECT_EQ(gui::findWindow(QStringLiteral("KVDialog")), nullptr);

    // The dial page's button adds the number being dialled.
    gui::click(window, "tab_heade1");
    // Pressing keys 1, 3 and 9 dials "139", which the dialog takes as its phone.
    for (const char* key : {"nuberBtn1", "nuberBtn3", "nuberBtn9"})
        gui::click(window, key);
    gui::click(window, "add_addressList_Btn");
    auto* dialog = gui::findWindow(QStringLiteral("addressBookDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(gui::control(*dialog, "ContactesPhone")->GetText(), QStringLiteral("139"));
    EXPECT_EQ(gui::control(*dialog, "currentInfo")->GetText(), QStringLiteral("添加通讯："));
}

// The dialog's own message box, on the real path: modal, owned by the
// dialog, and the dialog stays for further additions.
TEST(ContactDialogRealBox, SuccessIsReportedOverTheDialog)
{
    // Not a fixture test: there is no MessageBoxes, so the real modal box appears.
    installation->clearSettings();
    const Subscriber subscriber = registerSubscriber();
    session::openMainWindow(subscriber.phone, subscriber.uid);
    gui::click(*mainWindow, "tab_heade2");
    gui::click(*mainWindow, "add_mailList_info");
    // A QPointer, so the final check notices if the dialog was deleted.
    QPointer<WindowImplBase> dialog = gui::findWindow(QStringLiteral("addressBookDialog"));
    ASSERT_TRUE(dialog);
    gui::typeText(*dialog, "ContactesName", QStringLiteral("王五"));
    gui::typeText(*dialog, "ContactesPhone", QStringLiteral("13912345678"));
    QPointer<QMessageBox> seen;
    QWidget* seenParent = nullptr;
    QTimer poll;
    // The box blocks inside the click, so a 50 ms timer inspects and accepts it from within its
    // event loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen = box;
            seenParent = box->parentWidget();
            EXPECT_EQ(box->text(), QStringLiteral("添加成功"));
            box->accept();
        }
    });
    poll.start(50);
    gui::click(*dialog, "saveContacetBtn");
    // Waits for the box to be seen, then requires that the dialog is its parent.
    EXPECT_TRUE(gui::waitUntil([&] { return seenParent != nullptr; }, 10000));
    EXPECT_EQ(seenParent, dialog.data());
    // seen turns null once the accepted box is deleted.
    EXPECT_TRUE(gui::waitUntil([&] { return seen.isNull(); }));
    EXPECT_TRUE(dialog && dialog->isVisible());
    gui::deleteAllWindows();
}

} // namespace
