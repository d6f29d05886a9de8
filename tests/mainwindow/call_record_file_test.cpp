// The call-record file and the texts of a call: what a record line holds,
// how it survives odd values and odd files, the dial string and durations.
#include "call_record_file.h"
#include "call_texts.h"
#include "text_file.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

// gtest uses this PrintTo overload when a QString expectation fails, so the values show as quoted
// UTF-8 text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Each test gets its own temporary folder. file() builds a new CallRecordFile over the same path
// on every call, so every check reads what is on disk and nothing held from an earlier step.
class CallRecordFileTest : public testing::Test
{
protected:
    QString path() const { return m_folder.filePath(QStringLiteral("calledLog1.called")); }
    CallRecordFile file() const { return CallRecordFile(path()); }
    // Replaces the whole file with raw text, to set up lines that append() would never write.
    void write(const QString& text) const { writeTextFile(WriteMode::Replace, path(), text); }
    // The index field of each record, in file order, for checking which lines a delete or trim
    // left behind.
    QList<int> indexes() const
    {
        QList<int> found;
        for (const CallRecord& record : file().records())
            found.append(record.index);
        return found;
    }

    // The folder and its record file go when the fixture is destroyed, so no test sees another's
    // records.
    QTemporaryDir m_folder;
};

TEST_F(CallRecordFileTest, RecordIsWrittenInTheFileFormatAndReadBack)
{
    const CallRecord record{QStringLiteral("张三"),
                            QStringLiteral("13800000002"),
                            QStringLiteral("2026-12-13 00:01:02"),
                            QStringLiteral("1分15秒"),
                            QStringLiteral("callOut"),
                            QStringLiteral("Call terminated"),
                            7};
    file().append(record);
    // One record per line: the seven fields as key=value in a fixed order, joined by commas,
    // closed by ";" and CR LF.
    EXPECT_EQ(readTextFile(path()),
              QStringLiteral("calledUser=张三,phone=13800000002,time=2026-12-13 00:01:02,"
                             "timeLen=1分15秒,calledType=callOut,state=Call terminated,"
                             "index=7;\r\n"));
    // value(0) gives a default CallRecord if nothing was read, so the field checks fail rather
    // than crash.
    const CallRecord back = file().records().value(0);
    EXPECT_EQ(back.calledUser, record.calledUser);
    EXPECT_EQ(back.phone, record.phone);
    EXPECT_EQ(back.time, record.time);
    EXPECT_EQ(back.timeLen, record.timeLen);
    EXPECT_EQ(back.calledType, record.calledType);
    EXPECT_EQ(back.state, record.state);
    EXPECT_EQ(back.index, 7);
}

// Separators in a name take their full-width forms, and a "%1" in it stays
// text: the record keeps every field, and deleting it leaves its neighbours
// alone.
TEST_F(CallRecordFileTest, NameWithSeparatorsKeepsItsRecordWhole)
{
    // Empty braces leave time, timeLen, calledType and state empty.
    file().append({QStringLiteral("老王"), QStringLiteral("02000000001"), {}, {}, {}, {}, 1});
    file().append({QStringLiteral("王,老=三;\r\n甲%1"),
                   QStringLiteral("02000000002"),
                   {},
                   {},
                   QStringLiteral("callIn"),
                   QStringLiteral("missed"),
                   2});
    file().append({{}, QStringLiteral("02000000003"), {}, {}, {}, {}, 3});
    const CallRecord odd = file().records().value(1);
    // ",", "=" and ";" come back as "，", "＝" and "；", CR and LF as one space each, and "%1"
    // unchanged, so the name was never run through arg().
    EXPECT_EQ(odd.calledUser, QStringLiteral("王，老＝三；  甲%1"));
    EXPECT_EQ(odd.index, 2);
    EXPECT_EQ(odd.phone, QStringLiteral("02000000002"));
    EXPECT_EQ(odd.state, QStringLiteral("missed"));
    // The delete must find the record by the index written after the rewritten name.
    file().removeIndex(2);
    EXPECT_EQ(indexes(), (QList<int>{1, 3}));
}

// Files written by hand or by older versions: LF or CR LF, long lines, a
// line without its ";", an index with trailing text, a last line without its
// end (cut short) that must not swallow the next record.
TEST_F(CallRecordFileTest, OddLinesAreReadWholeAndSurviveADelete)
{
    // A name long enough that a line reader with a short limit would split it.
    const QString longName(150, QChar(u'长'));
    // The lines are: LF only; no ";"; a blank line, which yields no record; an index "3x"; and a
    // last line with no line end.
    write(QStringLiteral("calledUser=%1,phone=1,index=1;\n"
                         "calledUser=,phone=2,index=2\r\n"
                         "\r\n"
                         "phone=3,index=3x;\r\n"
                         "phone=4,state=missed,index=4;")
              .arg(longName));
    const QList<CallRecord> records = file().records();
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records[0].calledUser, longName);
    EXPECT_EQ(indexes(), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(records[3].state, QStringLiteral("missed"));
    // The highest index is read from the unterminated last line. The append after it must start a
    // new line, which the later check of record 4's state confirms.
    EXPECT_EQ(file().highestIndex(), 4);
    file().append({{}, QStringLiteral("5"), {}, {}, {}, {}, 5});
    EXPECT_EQ(indexes(), (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(file().records().value(3).state, QStringLiteral("missed"));

    file().removeIndex(1);
    EXPECT_EQ(indexes(), (QList<int>{2, 3, 4, 5}));
    // dropOldest takes the first line in the file, here index 2.
    file().dropOldest();
    EXPECT_EQ(indexes(), (QList<int>{3, 4, 5}));
    file().clear();
    EXPECT_TRUE(file().records().isEmpty());
    // An empty file reports 0 as its highest index.
    EXPECT_EQ(file().highestIndex(), 0);
}

// A delete takes the one record whose index field reads the number: lines
// without an index, with an empty or non-numeric one, are never its match.
TEST_F(CallRecordFileTest, DeleteTakesOnlyTheLineWithThatIndex)
{
    // Phones 1 to 3 have no index, an empty one and a non-numeric one. Phone 4 has 0, phone 5 has
    // 7, and phone 6 has "07".
    write(QStringLiteral("phone=1;\r\n"
                         "phone=2,index=;\r\n"
                         "phone=3,index=x0;\r\n"
                         "phone=4,index=0;\r\n"
                         "phone=5,index=7;\r\n"
                         "phone=6,index=07;\r\n"));
    const auto phones = [this] {
        QStringList found;
        for (const CallRecord& record : file().records())
            found.append(record.phone);
        return found.join(QLatin1Char(' '));
    };
    // Only phone 4 goes: lines without a readable index do not count as index 0.
    file().removeIndex(0);
    EXPECT_EQ(phones(), QStringLiteral("1 2 3 5 6"));
    // Both "7" and "07" read as 7, so phones 5 and 6 go together.
    file().removeIndex(7);
    EXPECT_EQ(phones(), QStringLiteral("1 2 3"));
    // No line reads as 3, so nothing changes.
    file().removeIndex(3);
    EXPECT_EQ(phones(), QStringLiteral("1 2 3"));
}

TEST(CallTextsTest, DialString)
{
    struct Case
    {
        const char* number;
        bool showOwnNumber;
        const char* dialled;
    };
    // The 11-digit numbers starting 138, 140, 150, 160 and 180 get a leading 0, but 170 does not.
    // showOwnNumber puts "512" in front, except on a number that starts with "00", which stays as
    // typed.
    for (const Case& c :
         {Case{"13812345678", false, "013812345678"}, Case{"13812345678", true, "512013812345678"},
          Case{"14012345678", false, "014012345678"}, Case{"15012345678", false, "015012345678"},
          Case{"16012345678", false, "016012345678"}, Case{"18012345678", false, "018012345678"},
          Case{"17012345678", false, "17012345678"}, Case{"02000000001", true, "51202000000001"},
          Case{"0013812345678", true, "0013812345678"},
          Case{"02000000001", false, "02000000001"}}) {
        // The streamed number and flag name the failing row.
        EXPECT_EQ(dialString(QString::fromLatin1(c.number), c.showOwnNumber),
                  QString::fromLatin1(c.dialled))
            << c.number << " " << c.showOwnNumber;
    }
}

TEST(CallTextsTest, DurationAndTimerTexts)
{
    struct Case
    {
        qint64 seconds;
        const char* text;
    };
    // Zero seconds gives an empty text. The largest unit shown is the first non-zero one, and
    // smaller units follow even when they are 0, as 60 gives 1分0秒.
    for (const Case& c : {Case{0, ""}, Case{1, "1秒"}, Case{59, "59秒"}, Case{60, "1分0秒"},
                          Case{75, "1分15秒"}, Case{3600, "1时0分0秒"}, Case{3725, "1时2分5秒"}}) {
        EXPECT_EQ(durationText(durationOf(c.seconds)), QString::fromUtf8(c.text)) << c.seconds;
    }
    // Values below 10 get a leading zero. Longer values are not cut, so 123 stays "123".
    EXPECT_EQ(timerFieldText(0), QStringLiteral("00"));
    EXPECT_EQ(timerFieldText(9), QStringLiteral("09"));
    EXPECT_EQ(timerFieldText(10), QStringLiteral("10"));
    EXPECT_EQ(timerFieldText(123), QStringLiteral("123"));
}

TEST(CallTextsTest, CallerNumber)
{
    // The number is the text between "sip:" and "@", and a port after the host does not matter.
    EXPECT_EQ(callerNumberOf(QStringLiteral("Incoming call sip:13800000002@127.0.0.1")),
              QStringLiteral("13800000002"));
    EXPECT_EQ(callerNumberOf(QStringLiteral("Incoming call sip:02000000001@127.0.0.1:10090")),
              QStringLiteral("02000000001"));
    // A user part of zeros, a missing sip part and an empty user part all show the unknown-number
    // text.
    for (const char* hidden : {"Incoming call sip:00000000@127.0.0.1", "Incoming call ",
                               "Incoming call sip:@127.0.0.1"}) {
        EXPECT_EQ(callerNumberOf(QString::fromLatin1(hidden)), QStringLiteral("未知号码"))
            << hidden;
    }
}

} // namespace

TEST(CallTextsTest, QualityMarkPictureAndTooltip)
{
    // The values are loss percent, jitter and round trip, as the tip shows them: 10.04 becomes
    // "10.0%", 4.6 is rounded to "5 毫秒", and 401.2 to "401". These values give two bars, picture
    // quality_2 and the word 差.
    const CallQuality poor{10.04f, 4.6f, 401.2f};
    EXPECT_EQ(callQualityImage(poor), QStringLiteral("Skins/quality_2.png"));
    EXPECT_EQ(callQualityTip(poor),
              QStringLiteral("通话质量：差\n丢包率：10.0%\n抖动：5 毫秒\n往返时延：401 毫秒"));
}
