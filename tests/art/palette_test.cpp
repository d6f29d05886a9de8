#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

namespace {
// The palette is the block of "name  #rrggbb  use" lines in the comment at the
// top of the style sheet.
QSet<QString> paletteOf(const QString& sheet)
{
    const QString header = sheet.left(sheet.indexOf(QLatin1String("*/")));
    static const QRegularExpression entry(
        QStringLiteral(R"(^\s*\*\s+[a-z][a-z-]*\s+(#[0-9a-f]{6})\s)"),
        QRegularExpression::MultilineOption);
    QSet<QString> palette;
    for (const QRegularExpressionMatch& match : entry.globalMatch(header))
        palette.insert(match.captured(1));
    return palette;
}

// "#rgb", "#rrggbb" and "#aarrggbb" (the skins' form) as "#rrggbb"; a colour
// that is not opaque stays as written, so it is never one of the palette's.
QString normalised(const QString& hex)
{
    const QString digits = hex.mid(1).toLower();
    if (digits.size() == 3)
        return QStringLiteral("#%1%1%2%2%3%3").arg(digits[0]).arg(digits[1]).arg(digits[2]);
    if (digits.size() == 8)
        return digits.startsWith(QLatin1String("ff")) ? u'#' + digits.mid(2) : hex;
    return u'#' + digits;
}

// Every colour written in the text: hexadecimal ones, rgb()/rgba() and colour
// names in style declarations.
QStringList coloursIn(const QString& text)
{
    static const QRegularExpression hex(
        QStringLiteral(R"((?<![&\w])#(?:[0-9a-fA-F]{8}|[0-9a-fA-F]{6}|[0-9a-fA-F]{3})\b)"));
    static const QRegularExpression function(QStringLiteral(R"(\brgba?\(\s*\d[^)]*\))"));
    static const QRegularExpression declaration(
        QStringLiteral(R"(\b(?:color|background[a-z-]*|border[a-z-]*|outline)\s*:\s*([^;{}"<]+))"));
    static const QRegularExpression word(QStringLiteral(R"((?<![#\w%-])[a-zA-Z]+\b)"));
    QStringList colours;
    for (const QRegularExpressionMatch& match : hex.globalMatch(text))
        colours << normalised(match.captured());
    for (const QRegularExpressionMatch& match : function.globalMatch(text))
        colours << match.captured();
    for (const QRegularExpressionMatch& value : declaration.globalMatch(text))
        for (const QRegularExpressionMatch& match : word.globalMatch(value.captured(1)))
            if (match.captured() != QLatin1String("transparent") &&
                QColor::isValidColorName(match.captured()))
                colours << match.captured();
    return colours;
}

QString readText(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// Where colours are written: the skins and the style sheet, and the sources
// of the programs, whose code colours controls and whose service writes the
// style of its web pages.
QStringList filesWithColours()
{
    const QDir root(QStringLiteral(KV_SOURCE_DIR));
    QStringList files;
    const QDir skins(root.filePath(QStringLiteral("Skins")));
    for (const QString& name : skins.entryList({QStringLiteral("*.xml"), QStringLiteral("*.qss")}))
        files << QStringLiteral("Skins/") + name;
    for (const char* folder :
         {"account", "common", "mainwindow", "service", "sipbridge", "softphone", "updater"}) {
        QDirIterator it(root.filePath(QString::fromLatin1(folder)),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            files << root.relativeFilePath(it.next());
    }
    return files;
}

TEST(Palette, everyColourOfSkinsCodeAndPagesIsInThePalette)
{
    const QDir root(QStringLiteral(KV_SOURCE_DIR));
    const QSet<QString> palette =
        paletteOf(readText(root.filePath(QStringLiteral("Skins/style.qss"))));
    ASSERT_GE(palette.size(), 10) << "no palette block at the top of Skins/style.qss";
    const QStringList files = filesWithColours();
    EXPECT_TRUE(files.contains(QLatin1String("service/web_pages.cpp")));
    for (const QString& path : files) {
        const QStringList lines = readText(root.filePath(path)).split(u'\n');
        for (qsizetype number = 0; number < lines.size(); ++number)
            for (const QString& colour : coloursIn(lines[number]))
                EXPECT_TRUE(palette.contains(colour))
                    << path.toStdString() << ':' << number + 1 << ": " << colour.toStdString()
                    << " is not in the palette";
    }
}

// The check itself: each way of writing a colour is seen, and the palette's
// own colours pass in each form.
TEST(Palette, findsEveryFormOfColour)
{
    const QString text = QStringLiteral(
        "a { color: #FFF; background: #ffa0c0ff; border: 1px solid rgba(0, 0, 0, 40); }"
        " b { border-bottom: 2px solid red; outline: none; background: transparent; }"
        " #include &#39; x#123 #80ff00ff");
    EXPECT_EQ(coloursIn(text),
              (QStringList{"#ffffff", "#a0c0ff", "#80ff00ff", "rgba(0, 0, 0, 40)", "red"}));
}
} // namespace
