/*
 * Checks the art files the way the program finds them. Named pictures must have their sizes and
 * doubled twins, every drawing in Skins/src/art.list must be rendered, the style sheet must parse
 * and name only existing files, and the sounds must be PCM WAV. The ArtFiles fixture switches to
 * KV_SOURCE_DIR before each test and back afterwards, so every path is relative. Its helpers
 * report problems through gtest expectations, so one bad file does not hide the others.
 */
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
// Paths are relative to the folder that holds Skins/ and sound/, as in the
// installation folder.
class ArtFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = QDir::currentPath();
        // An ASSERT here stops the test when the source folder is missing, because every relative
        // path would then point elsewhere.
        ASSERT_TRUE(QDir::setCurrent(QStringLiteral(KV_SOURCE_DIR)));
    }
    void TearDown() override { QDir::setCurrent(m_previous); }

    // A PNG of the given logical size, and its twin of twice the size when
    // the picture has one for HiDPI screens.
    static void expectPicture(const QString& name, QSize size, bool hasTwin)
    {
        SCOPED_TRACE(name.toStdString());
        expectPng(QStringLiteral("Skins/%1.png").arg(name), size);
        if (hasTwin)
            expectPng(QStringLiteral("Skins/%1@2x.png").arg(name), size * 2);
    }

    static void expectPng(const QString& path, QSize size)
    {
        QImageReader reader(path);
        EXPECT_EQ(reader.format(), "png") << path.toStdString();
        EXPECT_EQ(reader.size(), size) << path.toStdString();
        // size() reads only the header; read() decodes the whole image and so also catches
        // truncated data.
        EXPECT_FALSE(reader.read().isNull()) << path.toStdString();
    }

    static QString readText(const QString& path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        // When the open fails, the failure is recorded and the text is empty, so callers find no
        // lines or matches.
        return QString::fromUtf8(file.readAll());
    }

private:
    QString m_previous;
};

TEST_F(ArtFiles, picturesTheWindowsSetByNameExist)
{
    struct Picture
    {
        const char* name;
        QSize size;
    };
    const Picture pictures[] = {
        {"login_ad_word1", {276, 120}}, {"register_explain", {276, 120}},
        {"login_ad_word2", {276, 120}}, {"calledIn", {20, 20}},
        {"calledOut", {20, 20}},        {"imgcallmiss", {20, 20}},
        {"tree_open", {9, 9}},          {"tree_close", {9, 9}},
        {"calling_op_bk", {40, 25}},
    };
    for (const Picture& picture : pictures)
        expectPicture(QString::fromLatin1(picture.name), picture.size, true);
}

// Every line of the drawing list has its rendered files, so a drawing added
// without running scripts/render-art is caught.
TEST_F(ArtFiles, everyListedDrawingIsRendered)
{
    const QStringList lines = readText(QStringLiteral("Skins/src/art.list")).split(u'\n');
    int rendered = 0;
    for (const QString& line : lines) {
        // simplified() collapses runs of whitespace so the fields split cleanly. A line needs the
        // name, the source drawing and a WxH size; a fifth field of 1x means there is no twin.
        const QStringList fields = line.simplified().split(u' ', Qt::SkipEmptyParts);
        if (fields.isEmpty() || fields.first().startsWith(u'#'))
            continue;
        ASSERT_GE(fields.size(), 4) << line.toStdString();
        EXPECT_TRUE(QFile::exists(QStringLiteral("Skins/src/") + fields[1]))
            << fields[1].toStdString();
        const QStringList size = fields[2].split(u'x');
        ASSERT_EQ(size.size(), 2) << line.toStdString();
        const bool hasTwin = fields.size() < 5 || fields[4] != QLatin1String("1x");
        expectPicture(fields[0], QSize(size[0].toInt(), size[1].toInt()), hasTwin);
        ++rendered;
    }
    // Keeps an empty or comment-only list from passing without checking anything.
    EXPECT_GT(rendered, 0);
}

TEST_F(ArtFiles, styleSheetParsesAndNamesOnlyExistingPictures)
{
    const QString sheet = readText(QStringLiteral("Skins/style.qss"));
    // Static because qInstallMessageHandler takes a plain function pointer, which only a
    // captureless lambda converts to, and such a lambda can reach statics but not locals.
    static QStringList warnings;
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& message) {
            // Debug output is dropped; of the rest, only messages that mention parse fail the
            // test.
            if (type != QtDebugMsg)
                warnings << message;
        });
    {
        // Needs no display: the sheet is parsed when the widgets are polished.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        int argc = 1;
        char name[] = "test_art";
        char* argv[] = {name, nullptr};
        // The application lives only inside this block, so it is gone before the old handler is
        // restored.
        QApplication application(argc, argv);
        application.setStyleSheet(sheet);
        QWidget window;
        window.setLayout(new QVBoxLayout);
        window.layout()->addWidget(new QPushButton(QStringLiteral("登  录")));
        window.show();
        // Lets the show and polish events run, which applies the sheet to the button.
        application.processEvents();
    }
    qInstallMessageHandler(previous);
    for (const QString& warning : std::as_const(warnings))
        EXPECT_FALSE(warning.contains(QLatin1String("parse"))) << warning.toStdString();

    // Captures everything inside url( up to the first closing parenthesis and checks it as a path
    // relative to KV_SOURCE_DIR.
    static const QRegularExpression url(QStringLiteral(R"(url\(([^)]+)\))"));
    int named = 0;
    for (const QRegularExpressionMatch& match : url.globalMatch(sheet)) {
        EXPECT_TRUE(QFile::exists(match.captured(1))) << match.captured(1).toStdString();
        ++named;
    }
    EXPECT_GT(named, 0);
}

// QSoundEffect plays PCM WAV files: a RIFF/WAVE header with format 1.
TEST_F(ArtFiles, soundsArePcmWave)
{
    for (const char* path : {"sound/sound.wav", "sound/msg.wav"}) {
        SCOPED_TRACE(path);
        QFile file(QString::fromLatin1(path));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Twenty-two bytes reach the format code: RIFF at 0, the size at 4, WAVEfmt at 8 to 15,
        // the chunk size at 16 and the format at 20.
        const QByteArray header = file.read(22);
        ASSERT_EQ(header.size(), 22);
        EXPECT_EQ(header.left(4), "RIFF");
        EXPECT_EQ(header.mid(8, 8), "WAVEfmt ");
        EXPECT_EQ(header.at(20), 1); // PCM
        // Rejects a file that is only a header or nearly empty.
        EXPECT_GT(file.size(), 1000);
    }
}
} // namespace
