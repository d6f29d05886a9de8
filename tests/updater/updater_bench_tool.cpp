// Runs one step of the updater by itself, for the benchmark scripts in bench/:
//   updater_bench_tool extract          unpack "update.zip" in the working folder
//   updater_bench_tool download URL F   fetch URL into the file F
//   updater_bench_tool run              the whole update from the working folder
#include "package_download.h"
#include "package_reader.h"
#include "upgrade_thread.h"
#include "upgrade_view.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {
// Prints every box and the end; progress stays quiet.
class ConsoleView : public UpgradeView
{
public:
    void showProgressText(const QString&) override {}
    void showDownloadProgress(int) override {}
    void showMessage(const QString& text) override
    {
        std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    }
    void openWebSite(const QUrl&) override {}
    void setUpgradeDone() override { m_done = true; }
    bool cancelRequested() const override { return false; }

    bool done() const { return m_done; }

private:
    bool m_done = false;
};

int extract()
{
    PackageArchive* archive = openPackage();
    if (!archive)
        return 1;
    PackageEntry count;
    getPackageEntry(archive, -1, count);
    int failures = 0;
    for (int i = 0; i < count.index; ++i) {
        PackageEntry entry;
        if (getPackageEntry(archive, i, entry) != PackageResult::Ok ||
            extractPackageEntry(archive, i, entry.name) != PackageResult::Ok)
            ++failures;
    }
    closePackage(archive);
    return failures == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString step = arguments.value(1);
    ConsoleView view;
    if (step == "extract")
        return extract();
    if (step == "download" && arguments.size() == 4)
        return downloadPackage(arguments[2], arguments[3], DownloadLimits(), view) ? 0 : 1;
    if (step == "run") {
        upgradeThread(view);
        return view.done() ? 0 : 1;
    }
    std::fprintf(stderr, "usage: updater_bench_tool extract | download URL FILE | run\n");
    return 2;
}
