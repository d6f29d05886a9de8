/*
 * Runs the whole update on the worker thread. It asks the message server whether a newer version
 * exists, downloads the package to update.zip, unpacks it and then removes the package file. The
 * user hears of results only through UpgradeView, and its cancel flag is checked after each slow
 * step. When the download or the unpacking fails, the user is pointed to the web site.
 * setUpgradeDone, which lets the window start the program, is skipped after a cancel or a failed
 * query.
 */
#include "upgrade_thread.h"

#include "http_client.h"
#include "service_url.h"
#include "settings.h"
#include "update_address.h"
#include "upgrade_view.h"

#include <QFile>

namespace {
const QString kPackageFile = QStringLiteral("update.zip");

QString installedVersion()
{
    // A missing version setting counts as 1.0.
    const QString version = configValue(QStringLiteral("version"));
    return version.isEmpty() ? QStringLiteral("1.0") : version;
}

// The message server's answer to the version query; empty when it failed.
QString queryVersion(const Endpoints& endpoints, const QString& version)
{
    const QString url = ServiceUrl(Endpoint::MessageServer, QStringLiteral("/msglist"), endpoints)
                            .add(QStringLiteral("sc"), QStringLiteral("43568588"))
                            .add(QStringLiteral("pv"), QStringLiteral("PC"))
                            .add(QStringLiteral("v"), version)
                            .toString();
    return httpGet(url, QString());
}

// Unpacks every entry, going on past one that fails; true when all were written.
bool unpackPackage(UpgradeView& view, const PackageLimits& limits)
{
    PackageArchive* archive = openPackage(limits);
    if (!archive)
        return false;
    PackageEntry count;
    getPackageEntry(archive, -1, count);
    bool allWritten = true;
    // A cancel stops the loop before the next entry; entries already written stay in place.
    for (int i = 0; i < count.index && !view.cancelRequested(); ++i) {
        PackageEntry entry;
        if (getPackageEntry(archive, i, entry) != PackageResult::Ok) {
            allWritten = false;
            continue;
        }
        view.showProgressText(entry.name);
        // The extraction is placed first, so it still runs after an earlier entry failed.
        allWritten = extractPackageEntry(archive, i, entry.name) == PackageResult::Ok && allWritten;
    }
    closePackage(archive);
    view.showProgressText(allWritten ? QStringLiteral("升级完成")
                                     : QStringLiteral("部分文件未能更新"));
    return allWritten;
}

void offerWebSite(UpgradeView& view, const Endpoints& endpoints)
{
    const QUrl site(endpoints.baseUrl(Endpoint::WebSite) + QLatin1Char('/'));
    // The port is shown only when the URL names one, as in host:8080.
    const QString host = site.port() > 0
                             ? site.host() + QLatin1Char(':') + QString::number(site.port())
                             : site.host();
    view.showMessage(QStringLiteral("自动升级失败，请登录") + host +
                     QStringLiteral("下载最新版本安装即可"));
    view.openWebSite(site);
}
} // namespace

void upgradeThread(UpgradeView& view, const UpgradeOptions& options)
{
    const QString version = installedVersion();
    view.showProgressText(QStringLiteral("获取新版本...."));
    const QString answer = queryVersion(options.endpoints, version);
    if (view.cancelRequested())
        return;
    if (answer.isEmpty()) {
        view.showProgressText(QStringLiteral("升级失败...."));
        view.showMessage(QStringLiteral("升级失败"));
        return;
    }

    const QString address = updateAddressOf(answer);
    if (address.isEmpty()) {
        view.showMessage(QStringLiteral("已经是最新版本！"));
        view.setUpgradeDone();
        return;
    }

    // A failed download or a cancel skips unpacking, and the package file is removed in every
    // case.
    const bool updated = downloadPackage(address, kPackageFile, options.download, view) &&
                         !view.cancelRequested() && unpackPackage(view, options.package);
    QFile::remove(kPackageFile);
    if (view.cancelRequested())
        return;
    if (!updated)
        offerWebSite(view, options.endpoints);
    view.setUpgradeDone();
}
