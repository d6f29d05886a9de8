// The call-record tab against the local service: the grouped list, opening
// and closing its nodes, the filters, deleting one record and clearing all.
#include "combo_ui.h"
#include "main_window_session.h"
#include "test_installation.h"
#include "text_file.h"

#include <QApplication>

namespace {

// Created once by the global environment before any test and deleted after the last; each
// fixture's SetUp only clears its settings.
TestInstallation* installation = nullptr;

class RecordsEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        installation = new TestInstallation(TestInstallation::fixtureServersConf());
    }
    void TearDown() override { delete installation; }
};

const auto* const environment = testing::AddGlobalTestEnvironment(new RecordsEnvironment);

const QString kDemo = QStringLiteral("13800000001");

// Every test starts from the same file: six records with indexes 1 to 6 under four numbers, plus
// one raw line with index 9 and no number.
class RecordsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        installation->clearSettings();
        // The file is written before the main window is opened, so the window reads these records
        // when it starts.
        const CallRecordFile file = session::recordFile(kDemo);
        const QString out = QStringLiteral("callOut");
        const QString in = QStringLiteral("callIn");
        file.append(session::record(QStringLiteral("02000000001"), 1, out,
                                    QStringLiteral("Call terminated")));
        file.append(session::record(QStringLiteral("13800000002"), 2, in,
                                    QStringLiteral("answered"), QStringLiteral("李四")));
        file.append(session::record(QStringLiteral("02000000001"), 3, out, QString()));
        file.append(
            session::record(QStringLiteral("02000000001"), 4, out, QStringLiteral("Call failed")));
        file.append(
            session::record(QStringLiteral("02000000009"), 5, in, QStringLiteral("missed")));
        file.append(session::record(QStringLiteral("02000000008"), 6, out, QStringLiteral("missed"),
                                    QStringLiteral("王,老=三;")));
        // A record without a number is not listed, but its index counts.
        writeTextFile(WriteMode::Append, path(), QStringLiteral("calledUser=x,index=9;\r\n"));
    }

    void TearDown() override { gui::deleteAllWindows(); }

    // The same path that session::recordFile builds; it is used here to append a line that
    // CallRecord cannot express, and to read back what the window wrote.
    static QString path()
    {
        return QStringLiteral("%1/calledLog%2.called").arg(dataFolderName(), kDemo);
    }

    KVUI& openRecordsTab()
    {
        KVUI& window = session::openMainWindow(kDemo, QStringLiteral("100001"));
        gui::click(window, QStringLiteral("tab_heade3"));
        return window;
    }

    // Reads the file again on each call, so it shows the window's deletes as soon as they are
    // made.
    QList<int> fileIndexes() const
    {
        QList<int> indexes;
        for (const CallRecord& record : CallRecordFile(path()).records())
            indexes.append(record.index);
        return indexes;
    }

    gui::MessageBoxes m_boxes;
};

TEST_F(RecordsTest, RecordsAreGroupedByNumberNewestFirstWithClosedNodes)
{
    KVUI& window = openRecordsTab();
    // The next index is one past the highest in the file: the unlisted raw line's 9 gives 10.
    EXPECT_EQ(window.calledListIndex(), 10);
    const QStringList nodes{QStringLiteral("02000000001(3)"), QStringLiteral("李四(1)"),
                            QStringLiteral("02000000009(1)"), QStringLiteral("王，老＝三；(1)")};
    EXPECT_EQ(session::rowTexts(window), nodes);
    // While every group is closed, the rows of its records do not exist yet.
    EXPECT_EQ(window.paintManager().FindControl(QStringLiteral("calledPhone1")), nullptr);

    CListUI* list = session::recordList(window);
    gui::clickRow(list, 0);
    EXPECT_EQ(session::rowTexts(window),
              (QStringList{nodes[0], "#4", "#3", "#1", nodes[1], nodes[2], nodes[3]}));
    // Record 4 is the newest of its group, so row 1 shows its number and "4秒", which
    // session::record derives from the index.
    for (int row : {1, 2, 3}) {
        EXPECT_TRUE(list->GetItemAt(row)->IsVisible()) << row;
        EXPECT_EQ(list->GetItemAt(row)->widget()->height(), 35) << row;
    }
    EXPECT_EQ(gui::control(window, QStringLiteral("calledPhone1"))->GetText(),
              QStringLiteral("02000000001"));
    EXPECT_EQ(gui::control(window, QStringLiteral("timeLen1"))->GetText(), QStringLiteral("4秒"));
    CControlUI* icon =
        window.paintManager().FindSubControlByName(list->GetItemAt(0), QStringLiteral("tree_ico"));
    EXPECT_TRUE(icon->GetBkImage().endsWith(QStringLiteral("tree_open.png")));

    // Rows keep the numbers they have with every group open, whatever is open above them.
    gui::clickRow(list, 0);
    EXPECT_EQ(session::rowTexts(window), nodes);
    EXPECT_TRUE(icon->GetBkImage().endsWith(QStringLiteral("tree_close.png")));
    // Row 2 is the 02000000009 node when all groups are closed; its record 5 sits at row 7 when
    // all are open (node, #4, #3, #1, node, #2, node, #5), so its controls are named with 7.
    gui::clickRow(list, 2);
    EXPECT_TRUE(gui::control(window, QStringLiteral("calledType7"))
                    ->GetBkImage()
                    .endsWith(QStringLiteral("imgcallmiss.png")));
    session::openEveryNode(window);
    EXPECT_EQ(session::rowTexts(window), (QStringList{nodes[0], "#4", "#3", "#1", nodes[1], "#2",
                                                      nodes[2], "#5", nodes[3], "#6"}));
}

// Each filter shows its records; a delete keeps the filter chosen.
TEST_F(RecordsTest, FiltersChooseTheRecordsAndSurviveADelete)
{
    KVUI& window = openRecordsTab();
    const auto showing = [&](const QString& choice) {
        gui::selectComboItem(window, QStringLiteral("sortCombo"), choice);
        session::openEveryNode(window);
        return session::rowTexts(window);
    };
    // Record 5 is incoming and record 6 outgoing, both missed: both show here, record 5 never
    // under incoming, record 6 also under outgoing.
    EXPECT_EQ(showing(QStringLiteral("未接记录")),
              (QStringList{QStringLiteral("02000000009(1)"), "#5",
                           QStringLiteral("王，老＝三；(1)"), "#6"}));
    EXPECT_EQ(showing(QStringLiteral("呼入记录")), (QStringList{QStringLiteral("李四(1)"), "#2"}));
    EXPECT_EQ(showing(QStringLiteral("拨出记录")),
              (QStringList{QStringLiteral("02000000001(3)"), "#4", "#3", "#1",
                           QStringLiteral("王，老＝三；(1)"), "#6"}));

    // The record whose name holds separators goes alone.
    m_boxes.answerNext(MessageAnswer::Yes);
    // With this filter and every group open, row 5 is record 6, whose name holds the comma, equals
    // sign and semicolon that the list shows full-width.
    session::clickInRow(window, 5, QStringLiteral("delBtnForCalledList"));
    ASSERT_TRUE(m_boxes.waitFor(1));
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("确认要删除吗!"));
    EXPECT_EQ(m_boxes.last().owner, &window);
    // Only index 6 is gone; the numberless line with index 9 stays in the file.
    EXPECT_EQ(fileIndexes(), (QList<int>{1, 2, 3, 4, 5, 9}));
    EXPECT_EQ(gui::control(window, QStringLiteral("sortCombo"))->GetText(),
              QStringLiteral("拨出记录"));
    session::openEveryNode(window);
    EXPECT_EQ(session::rowTexts(window),
              (QStringList{QStringLiteral("02000000001(3)"), "#4", "#3", "#1"}));
    // After the delete: three nodes, three records of 02000000001 and one each for 李四 and
    // 02000000009 make eight rows.
    EXPECT_EQ(showing(QStringLiteral("全部记录")).size(), 8);
}

TEST_F(RecordsTest, DeleteAsksForASelectionAndClearAllEmptiesTheFile)
{
    KVUI& window = openRecordsTab();
    // Nothing is selected yet, so the first box asks for a selection.
    gui::click(window, QStringLiteral("deleterecord"));
    ASSERT_TRUE(m_boxes.waitFor(1));
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("请选择要删除的记录"));

    // A click on the row selects its record; No keeps it.
    CListUI* list = session::recordList(window);
    gui::clickRow(list, 0);
    // Row 0 is clicked first to open the 02000000001 group, since record 3's row exists only then.
    gui::clickRow(list, session::rowOfRecord(window, 3));
    gui::click(window, QStringLiteral("deleterecord"));
    ASSERT_TRUE(m_boxes.waitFor(2));
    // No answer was queued for the second box, and the count of seven (six records plus the raw
    // line) shows it kept the record.
    EXPECT_EQ(fileIndexes().size(), 7);
    m_boxes.answerNext(MessageAnswer::Yes);
    gui::click(window, QStringLiteral("deleterecord"));
    // Only index 3 leaves; the records around it in its group stay.
    EXPECT_EQ(fileIndexes(), (QList<int>{1, 2, 4, 5, 6, 9}));

    gui::click(window, QStringLiteral("removeAllcalledBtn"));
    ASSERT_TRUE(m_boxes.waitFor(4));
    EXPECT_EQ(m_boxes.last().text, QStringLiteral("你确认要清空拨打记录表吗？"));
    // The clear-all box was not answered with Yes, so the list still has its rows.
    EXPECT_EQ(session::rowTexts(window).size(), 4);
    m_boxes.answerNext(MessageAnswer::Yes);
    gui::click(window, QStringLiteral("removeAllcalledBtn"));
    // Clearing all also removes the numberless line, which the list never showed.
    EXPECT_TRUE(fileIndexes().isEmpty());
    EXPECT_EQ(list->GetCount(), 0);
}

} // namespace
