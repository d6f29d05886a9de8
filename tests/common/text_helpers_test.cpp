/*
 * Tests small text helpers: pair lookup with findValue, isDigits, makeSign, scramblePassword, the
 * ANSI conversion, localTimeText and numberFromDialLink. Most tests are tables in which each row
 * gives an input and the exact expected result, so each table lists the edge cases each helper
 * must keep.
 */
#include "ansi_text.h"
#include "dial_link.h"
#include "find_value.h"
#include "local_time.h"
#include "password.h"
#include "sign.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
struct LookupCase
{
    const char* name;
    QString key;
    QString text;
    char pairSeparator;
    char valueSeparator;
    QString expected;
};

class FindValueTest : public testing::TestWithParam<LookupCase>
{
};

TEST_P(FindValueTest, ReturnsTheValueOfTheFirstMatchingPair)
{
    const LookupCase& c = GetParam();
    // The separators are passed as Latin-1 characters. That lets the same helper read JSON-like
    // answers with ':' and the settings text with '='.
    EXPECT_EQ(findValue(c.key, c.text, QChar::fromLatin1(c.pairSeparator),
                        QChar::fromLatin1(c.valueSeparator)),
              c.expected);
}

// The rows show the lookup rules. The text is split on the pair separator, and quotes, brackets
// and braces are ignored. Spaces around the name are removed, but those in the value are kept. The
// name must equal the key exactly, case included. The value runs from the first value separator to
// the end of the pair, and the first matching pair wins. An empty result cannot tell a missing key
// from an empty value.
INSTANTIATE_TEST_SUITE_P(
    Answers, FindValueTest,
    testing::Values(
        LookupCase{"QuotedJsonResult", "result", R"({"result":"0","uid":"1234567"})", ',', ':', "0"},
        LookupCase{"QuotedJsonUid", "uid", R"({"result":"0","uid":"1234567"})", ',', ':',
                   "1234567"},
        LookupCase{"FirstOfTwoWins", "uid", "uid:1,uid:2", ',', ':', "1"},
        LookupCase{"SpacesAroundNameRemoved", "uid", "result:0, uid :42", ',', ':', "42"},
        LookupCase{"SpaceAfterColonKept", "uid", "uid: 42", ',', ':', " 42"},
        LookupCase{"ValueWithColonsWhole", "time", "result:0,time:12:30:05", ',', ':',
                   "12:30:05"},
        LookupCase{"PairWithoutSeparatorNeverMatches", "abc", "abc,x:1", ',', ':', ""},
        LookupCase{"SettingsWithEquals", "user", "version=1.8,user=13800000001", ',', '=',
                   "13800000001"},
        LookupCase{"SettingsSearchedWithColon", "user", "version=1.8,user=13800000001", ',',
                   ':', ""},
        LookupCase{"BracketsAndBracesIgnored", "balance", R"([{"balance":"12.5"}])", ',', ':',
                   "12.5"},
        LookupCase{"EmptyPartsSkipped", "b", ",,a:1,,b:2,", ',', ':', "2"},
        LookupCase{"CaseSensitive", "UID", "uid:1", ',', ':', ""},
        LookupCase{"EmptyText", "uid", "", ',', ':', ""},
        LookupCase{"EmptyValue", "pwd", "user=1,pwd=", ',', '=', ""},
        LookupCase{"ChineseValue", "package", "package:包月套餐,result:0", ',', ':',
                   "包月套餐"}),
    [](const testing::TestParamInfo<LookupCase>& info) { return info.param.name; });

TEST(IsDigits, AcceptsOnlyAsciiDigits)
{
    // The empty string counts as digits. Only ASCII 0-9 pass, so signs, spaces, full-width digits
    // and Chinese numerals fail.
    EXPECT_TRUE(isDigits(""));
    EXPECT_TRUE(isDigits("13800000001"));
    EXPECT_FALSE(isDigits("1380000a001"));
    EXPECT_FALSE(isDigits("138 0000"));
    EXPECT_FALSE(isDigits("+8613800000001"));
    EXPECT_FALSE(isDigits(QString::fromUtf8("１３８")));  // full-width digits
    EXPECT_FALSE(isDigits(QString::fromUtf8("一二三")));
}

TEST(MakeSign, IsLowerCaseMd5OfTheLowBytes)
{
    // md5("13800000001!*~pelgrum^@") computed independently with md5sum.
    EXPECT_EQ(makeSign(QStringLiteral("13800000001") + QLatin1String(kSignSalt)),
              "c7831fdd504fd2f38ad602ffd69f0ed5");
    EXPECT_EQ(makeSign(""), "d41d8cd98f00b204e9800998ecf8427e");
    const QString sign = makeSign("1234567!*~pelgrum^@");
    // Any 32 lower-case hex characters pass here, which checks the shape of the output without
    // fixing its value.
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}$").match(sign).hasMatch()) << sign.toStdString();
}

TEST(ScramblePassword, MirrorsLettersShiftsDigitsAndIsItsOwnInverse)
{
    // Traced: a becomes Z and b becomes Y, a letter's distance from 'a' being kept from 'Z' in the
    // other case. Z becomes a. Digit d becomes (d + 5) % 10, so 0 becomes 5 and 9 becomes 4. Other
    // characters such as @, - and ! are unchanged, which makes the mapping its own inverse.
    EXPECT_EQ(scramblePassword("ab09Z"), "ZY54a");
    EXPECT_EQ(scramblePassword("ZY54a"), "ab09Z");
    EXPECT_EQ(scramblePassword("azAZ"), "ZAza");
    EXPECT_EQ(scramblePassword("p@ss-w0rd!"), "K@HH-D5IW!");
    EXPECT_EQ(scramblePassword(""), "");

    // Forty characters come back as 32, and scrambling those gives the first 32 of the input. The
    // output is cut at 32, and a double scramble restores the input within that length.
    const QString forty = QString("abcdefghij").repeated(4);
    const QString scrambled = scramblePassword(forty);
    EXPECT_EQ(scrambled.size(), 32);
    EXPECT_EQ(scramblePassword(scrambled), forty.left(32));
}

TEST(AnsiText, RoundTripsChineseThroughGb18030)
{
    // The text mixes Chinese, the euro sign and a character outside the Basic Multilingual Plane.
    // GB18030 can encode all of them, so the round trip must return the same QString.
    const QString text = QString::fromUtf8("北京市 移动 €𠀀");
    EXPECT_EQ(fromAnsi(toAnsi(text)), text);
    // GBK bytes of "北京" decode the same under GB18030.
    EXPECT_EQ(fromAnsi(QByteArray("\xB1\xB1\xBE\xA9")), QString::fromUtf8("北京"));
}

TEST(LocalTimeText, HasTheFixedShape)
{
    // Only the shape is checked, since the value depends on the clock.
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2}$)")
                    .match(localTimeText())
                    .hasMatch());
}
TEST(DialLink, GivesTheNumberOfTelephoneLinksOnly)
{
    // The rows show the rules. tel:, sip: and sips: are read in any case, with surrounding spaces
    // trimmed and percent escapes decoded. +86 is dropped, while another leading + becomes 00.
    // '-', '(', ')', '.' and spaces are removed. Parameters after ';', a sip host after '@' and a
    // leading // are cut off, while * and # are kept. Letters, an empty number, 23 digits or other
    // schemes give empty.
    const std::pair<const char*, const char*> cases[] = {
        {"tel:02000000001", "02000000001"},
        {"TEL:+86-138-0000-0002", "13800000002"},
        {"tel:%2B44%20(20)%207946.0018", "00442079460018"},
        {"tel:10086;phone-context=example.com", "10086"},
        {"tel://*99#", "*99#"},
        {"sip:02000000001@127.0.0.1;user=phone", "02000000001"},
        {"sips:13800000002@example.com:5061", "13800000002"},
        {" tel:900900 ", "900900"},
        {"tel:", ""},
        {"tel:abc", ""},
        {"tel:0200;000", "0200"},
        {"tel:12345678901234567890123", ""},
        {"sip:alice@example.com", ""},
        {"http://example.com/tel:123", ""},
        {"13800000002", ""},
        {"--minimized", ""},
    };
    for (const auto& [link, number] : cases)
        EXPECT_EQ(numberFromDialLink(QString::fromUtf8(link)), QString::fromUtf8(number)) << link;
}
} // namespace
