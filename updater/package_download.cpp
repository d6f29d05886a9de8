/*
 * Downloads the update package over HTTP into a freshly created file. Each received chunk goes
 * through a sink lambda that honours a cancel from the view, enforces the size limit and writes
 * the bytes straight to disk. ProgressReport turns the running byte count and the announced size
 * into a percentage or a KB/MB text and passes only changes to the view. After httpFetch returns,
 * the download counts as a success only with a complete 2xx transfer, every write done and the
 * received size equal to any announced size.
 */
#include "package_download.h"

#include "http_client.h"
#include "upgrade_view.h"

#include <QFile>

namespace {
const QByteArray kUserAgent = QByteArrayLiteral("VavuRI/1.0");

// Below 1 MiB the count is shown in whole KiB, truncated (1536 bytes gives 1 KB); from 1 MiB on it
// is shown in MiB with one decimal (1572864 bytes gives 1.5 MB).
QString receivedText(qint64 received)
{
    constexpr qint64 kKiB = 1024;
    constexpr qint64 kMiB = 1024 * kKiB;
    if (received < kMiB)
        return QStringLiteral("已下载 %1 KB").arg(received / kKiB);
    return QStringLiteral("已下载 %1 MB").arg(double(received) / kMiB, 0, 'f', 1);
}

// Shows the percentage (or, without an announced size, the bytes received)
// after every read, telling the view only what changed.
class ProgressReport
{
public:
    explicit ProgressReport(UpgradeView& view) : m_view(view) {}

    void update(qint64 received, qint64 announcedSize)
    {
        const bool sizeKnown = announcedSize > 0;
        // The percentage is truncated and capped at 100: 512 of 1000 bytes gives 51. The value -1
        // marks an unknown size.
        const int percent =
            sizeKnown ? int(std::min<double>(100.0, double(received) * 100.0 / announcedSize)) : -1;
        const QString text =
            sizeKnown ? QString::number(percent) + QStringLiteral(" %") : receivedText(received);
        if (text != m_text) {
            m_text = text;
            m_view.showProgressText(text);
        }
        // kNotShown lies below every value percent can take (-1 to 100), so the first call always
        // reaches the view, even with -1.
        if (percent != m_percent || m_percent == kNotShown) {
            m_percent = percent;
            m_view.showDownloadProgress(percent);
        }
    }

private:
    static constexpr int kNotShown = -2;
    UpgradeView& m_view;
    QString m_text;
    int m_percent = kNotShown;
};
} // namespace

bool downloadPackage(const QString& url, const QString& fileName, const DownloadLimits& limits,
                     UpgradeView& view)
{
    // Whatever lies under the package's name, a link planted there included,
    // is removed rather than followed, and the file is created anew.
    QFile::remove(fileName);
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return false;

    ProgressReport progress(view);
    qint64 received = 0;
    qint64 announced = -1;
    bool written = true;
    const auto sink = [&](QByteArrayView chunk, qint64 announcedSize) {
        announced = announcedSize;
        // Returning false stops the transfer. The size check runs before the write, so a chunk
        // that would pass maxBytes is never stored.
        if (view.cancelRequested() || announced > limits.maxBytes ||
            received + chunk.size() > limits.maxBytes)
            return false;
        if (file.write(chunk.data(), chunk.size()) != chunk.size()) {
            written = false;
            return false;
        }
        received += chunk.size();
        progress.update(received, announced);
        return true;
    };

    HttpLimits httpLimits;
    httpLimits.totalTimeout = std::chrono::milliseconds::zero();
    httpLimits.stallTimeout = limits.stallTimeout;
    httpLimits.maxBytes = 0;
    const HttpResult result = httpFetch(HttpRequest{url, kUserAgent, httpLimits}, sink);
    progress.update(received, announced);
    file.close();

    const bool success = result.status >= 200 && result.status < 300;
    // The size comparison catches a connection that closed early: with 1000 bytes announced and
    // 900 received, the download fails.
    return result.complete && success && written && file.error() == QFileDevice::NoError &&
           (announced < 0 || received == announced);
}
