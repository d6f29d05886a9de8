/*
 * Runs the upgrade worker to its end on the test thread, against a RecordingView and a loopback
 * server that serves a version answer and several broken or whole packages. SetUp makes an install
 * folder, switches into it and builds the sample package outside it. Each test picks the server's
 * answers, calls run or upgradeThread, then checks the requests received, what the view recorded
 * and the files left in the folder.
 */
#include "loopback_http_server.h"
#include "recording_view.h"
#include "upgrade_thread.h"
#include "zip_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
// A package of a program and a skin, about 10 000 bytes.
QByteArray samplePackage(const QString& scratchFolder)
{
    // The loop stops at the first size of at least 9000 bytes.
    QByteArray program("#!/bin/sh\n");
    for (int i = 0; program.size() < 9000; ++i)
        program += QByteArray::number(i * 7919 % 10007, 36);
    const QString path = scratchFolder + "/package.zip";
    // Method 0 stores the program uncompressed, so the package stays larger than the 4000 bytes
    // that "/pkg/cut-short" sends and the 5000-byte limit of the failure cases. The mode bits and
    // Unix host make the unpacked file executable.
    EXPECT_TRUE(writeZip(path, {{.name = "kelvoxphone",
                                 .data = program,
                                 .method = 0,
                                 .externalAttributes = 0100755u << 16,
                                 .versionMadeBy = 3 << 8 | 30},
                                {.name = "Skins/update.xml", .data = "<ui/>"}}));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

std::string toStd(const QByteArray& bytes)
{
    return bytes.toStdString();
}

// The worker runs in "install" of a temporary folder against a message server
// and a package server on loopback.
class UpgradeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_temp.isValid());
        // The first test writes its config.conf into "KVPhone", and the failure cases expect that
        // folder to be the only entry left.
        ASSERT_TRUE(QDir(m_temp.path()).mkpath("install/KVPhone"));
        m_previousFolder = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(m_temp.filePath("install")));
        // The package is written into the temporary root, outside "install", so it never shows up
        // in the install folder's listing.
        m_package = toStd(samplePackage(m_temp.path()));
        m_server = std::make_unique<LoopbackHttpServer>(
            [this](const LoopbackHttpServer::Request& request) { return answer(request); });
    }
    void TearDown() override
    {
        // The server is stopped before the folder is restored and the temporary folder goes.
        m_server.reset();
        QDir::setCurrent(m_previousFolder);
    }

    std::optional<std::string> answer(const LoopbackHttpServer::Request& request) const
    {
        const std::string& target = request.target;
        if (target.starts_with("/msglist"))
            return LoopbackHttpServer::response(200, m_versionAnswer);
        if (target == "/pkg/update.zip")
            return LoopbackHttpServer::response(200, m_package);
        // No Content-Length: the body ends only when the connection closes, so the worker cannot
        // know the total size.
        if (target == "/pkg/no-length")
            return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + m_package;
        // Announces the full length but sends the first 4000 bytes and closes, so the download
        // ends short.
        if (target == "/pkg/cut-short")
            return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(m_package.size()) +
                   "\r\nConnection: close\r\n\r\n" + m_package.substr(0, 4000);
        // Never answers, so the download waits until the one-second stall timeout set in options.
        if (target == "/pkg/silent")
            return std::nullopt;
        return LoopbackHttpServer::response(404, "<html><body>404 Not Found</body></html>");
    }

    void offerPackageAt(const std::string& target)
    {
        // Spaces surround the address inside the JSON string, so the worker must trim them before
        // using it.
        m_versionAnswer =
            R"({"result":"0","update_addr": " )" + m_server->url(target) + R"( ","msg":"new"})";
    }

    UpgradeOptions options() const
    {
        UpgradeOptions result;
        result.endpoints =
            Endpoints::fromText(QString("MessageServer=127.0.0.1:%1\nWebSite=www.example.test\n")
                                    .arg(m_server->port()));
        result.download.stallTimeout = 1s;
        return result;
    }

    // The listener set with onText is therefore also called on the test thread.
    void run() { upgradeThread(m_view, options()); }

    std::vector<std::string> requestTargets() const
    {
        std::vector<std::string> targets;
        for (const auto& request : m_server->requests())
            targets.push_back(request.target);
        return targets;
    }

    QTemporaryDir m_temp;
    QString m_previousFolder;
    std::string m_package;
    std::string m_versionAnswer;
    std::unique_ptr<LoopbackHttpServer> m_server;
    RecordingView m_view;
};

const QString kFallback = "自动升级失败，请登录www.example.test下载最新版本安装即可";

TEST_F(UpgradeTest, NoNewerVersionSaysSoAndRestarts)
{
    QFile config("KVPhone/config.conf");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write("user=13800000001,version=1.8 beta");
    config.close();
    // An empty update_addr means there is no newer version. The version from the config appears
    // percent-encoded in the request, the space as %20.
    m_versionAnswer = R"({"result":"0","update_addr":""})";
    run();

    EXPECT_EQ(requestTargets(),
              std::vector<std::string>{"/msglist?sc=43568588&pv=PC&v=1.8%20beta"});
    EXPECT_EQ(m_view.texts(), QStringList{"获取新版本...."});
    EXPECT_EQ(m_view.messages(), QStringList{"已经是最新版本！"});
    EXPECT_TRUE(m_view.upgradeDone());
}

TEST_F(UpgradeTest, DownloadsUnpacksAndRestarts)
{
    offerPackageAt("/pkg/update.zip");
    run();

    const auto requests = m_server->requests();
    ASSERT_EQ(requests.size(), 2u);
    // Without a config file the request carries v=1.0.
    EXPECT_EQ(requests[0].target, "/msglist?sc=43568588&pv=PC&v=1.0");
    EXPECT_EQ(requests[1].target, "/pkg/update.zip");
    EXPECT_NE(requests[1].head.find("User-Agent: VavuRI/1.0\r\n"), std::string::npos);

    const QStringList texts = m_view.texts();
    // At least one text, the fetching text, comes before "100 %". After it come the entry names in
    // archive order and then the final text.
    const qsizetype full = texts.indexOf("100 %");
    ASSERT_GE(full, 1) << texts.join('|').toStdString();
    EXPECT_EQ(texts.mid(full + 1), (QStringList{"kelvoxphone", "Skins/update.xml", "升级完成"}));
    const std::vector<int> progress = m_view.progress();
    EXPECT_EQ(progress.back(), 100);
    // Progress never goes down and ends at 100.
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    EXPECT_TRUE(m_view.messages().isEmpty());
    EXPECT_TRUE(m_view.upgradeDone());
    EXPECT_TRUE(QFileInfo("kelvoxphone").isExecutable());
    EXPECT_EQ(QFileInfo("kelvoxphone").size(), 9000);
    EXPECT_TRUE(QFileInfo::exists("Skins/update.xml"));
    EXPECT_FALSE(QFileInfo::exists("update.zip"));
}

// Another local user may plant a link under the package's name; a killed run
// leaves part files beside its targets.
TEST_F(UpgradeTest, PlantedLinkIsNotFollowedAndLeftoverPartsGo)
{
    const QString victim = m_temp.filePath("victim");
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    // The link in the install folder points at a file outside it, which must keep its content.
    ASSERT_TRUE(QFile::link(victim, "update.zip"));
    ASSERT_TRUE(QDir().mkpath("Skins"));
    // Empty part files like those a killed run leaves, one at the top and one in a subfolder. The
    // run must remove them.
    for (const char* leftover : {".kvupdate-1x2y3z", "Skins/.kvupdate-4a5b"}) {
        QFile part(leftover);
        ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    }
    offerPackageAt("/pkg/update.zip");
    run();

    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "keep me");
    EXPECT_TRUE(m_view.messages().isEmpty()) << m_view.messages().join('|').toStdString();
    EXPECT_EQ(QFileInfo("kelvoxphone").size(), 9000);
    EXPECT_FALSE(QFileInfo("update.zip").isSymLink());
    for (const char* folder : {".", "Skins"})
        EXPECT_TRUE(QDir(folder).entryList({".kvupdate-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(UpgradeTest, WithoutContentLengthShowsTheBytesReceived)
{
    offerPackageAt("/pkg/no-length");
    run();

    EXPECT_TRUE(m_view.texts().contains("已下载 9 KB")) << m_view.texts().join('|').toStdString();
    // With no total known, the only progress value reported is -1, and the text gives the amount
    // received instead.
    EXPECT_EQ(m_view.progress(), std::vector<int>{-1});
    EXPECT_EQ(m_view.texts().back(), "升级完成");
    EXPECT_TRUE(QFileInfo::exists("kelvoxphone"));
}

struct FailedDownload
{
    const char* target;
    qint64 maxBytes;
};

// gtest uses this to print the parameter in failure messages, as "target up to maxBytes".
void PrintTo(const FailedDownload& failed, std::ostream* out)
{
    *out << failed.target << " up to " << failed.maxBytes;
}

class FailedDownloadTest : public UpgradeTest, public testing::WithParamInterface<FailedDownload>
{
};

// Whatever went wrong, the user is sent to the web site, the softphone starts
// again, and neither a package nor a file of it is left behind.
TEST_P(FailedDownloadTest, OffersTheWebSiteAndRestarts)
{
    offerPackageAt(GetParam().target);
    UpgradeOptions bounded = options();
    bounded.download.maxBytes = GetParam().maxBytes;
    upgradeThread(m_view, bounded);

    EXPECT_EQ(m_view.messages(), QStringList{kFallback});
    EXPECT_EQ(m_view.sites(), QStringList{"http://www.example.test/"});
    EXPECT_TRUE(m_view.upgradeDone());
    // No package, part file or unpacked entry may remain: only the "KVPhone" folder made in SetUp.
    EXPECT_EQ(QDir(".").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"KVPhone"});
}

// "/pkg/error-page" is not served, so it gets a 404. 1 << 30 bytes leaves those cases unlimited,
// while the last case refuses the whole package because it is larger than 5000 bytes.
INSTANTIATE_TEST_SUITE_P(Cases, FailedDownloadTest,
                         testing::Values(FailedDownload{"/pkg/error-page", qint64(1) << 30},
                                         FailedDownload{"/pkg/cut-short", qint64(1) << 30},
                                         FailedDownload{"/pkg/silent", qint64(1) << 30},
                                         FailedDownload{"/pkg/update.zip", 5000}));

TEST_F(UpgradeTest, PackageOnAnUnreachableServerOffersTheWebSite)
{
    // The package address points at a loopback port where the test starts no server.
    m_versionAnswer = R"({"update_addr":"http://127.0.0.1:1/update.zip"})";
    run();
    EXPECT_EQ(m_view.messages(), QStringList{kFallback});
    EXPECT_TRUE(m_view.upgradeDone());
}

TEST_F(UpgradeTest, EmptyVersionAnswerFailsWithoutRestart)
{
    m_versionAnswer = "";
    run();

    EXPECT_EQ(m_view.texts(), (QStringList{"获取新版本....", "升级失败...."}));
    EXPECT_EQ(m_view.messages(), QStringList{"升级失败"});
    EXPECT_TRUE(m_view.sites().isEmpty());
    EXPECT_FALSE(m_view.upgradeDone());
    // Only the version request is made, and no site is opened.
    EXPECT_EQ(requestTargets().size(), 1u);
}

TEST_F(UpgradeTest, DamagedEntryIsReportedAfterTheOthersAreUnpacked)
{
    const QString path = m_temp.filePath("damaged.zip");
    // "bad.txt" is stored raw with a header CRC of 1 that does not match its bytes. The entries
    // before and after it must still be unpacked.
    ASSERT_TRUE(writeZip(path, {{.name = "good.txt", .data = "good"},
                                {.name = "bad.txt", .data = "bad", .method = 0, .rawCrc = 1},
                                {.name = "after.txt", .data = "after"}}));
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    m_package = toStd(damaged.readAll());
    offerPackageAt("/pkg/update.zip");
    run();

    EXPECT_TRUE(QFileInfo::exists("good.txt"));
    EXPECT_TRUE(QFileInfo::exists("after.txt"));
    EXPECT_FALSE(QFileInfo::exists("bad.txt"));
    // A damaged entry leaves the partial-update text last and sends the user to the site, but the
    // upgrade still counts as done.
    EXPECT_EQ(m_view.texts().back(), "部分文件未能更新");
    EXPECT_EQ(m_view.messages(), QStringList{kFallback});
    EXPECT_TRUE(m_view.upgradeDone());
}

TEST_F(UpgradeTest, CancelStopsTheDownloadSilently)
{
    offerPackageAt("/pkg/update.zip");
    // Cancels at the first percentage text. The view calls the listener after releasing its lock,
    // so cancel() from inside it cannot deadlock.
    m_view.onText([this](const QString& text) {
        if (text.endsWith(" %"))
            m_view.cancel();
    });
    run();

    EXPECT_TRUE(m_view.messages().isEmpty());
    EXPECT_TRUE(m_view.sites().isEmpty());
    EXPECT_FALSE(m_view.upgradeDone());
    // A cancelled run leaves no box, no site and no unpacked program, and it is not marked done.
    EXPECT_FALSE(QFileInfo::exists("kelvoxphone"));
}
} // namespace
