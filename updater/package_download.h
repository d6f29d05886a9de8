#pragma once

#include <QString>
#include <chrono>

class UpgradeView;

// Bounds of the package download: a large package may take long, so there is
// no limit on the whole transfer, only on silence and on size.
struct DownloadLimits
{
    qint64 maxBytes = qint64(1) << 30;
    std::chrono::milliseconds stallTimeout = std::chrono::seconds(30);
};

// Fetches the package at `url` into `fileName` with the agent "VavuRI/1.0",
// showing the progress as it arrives. True only when the whole package came
// with a success status and was written.
bool downloadPackage(const QString& url, const QString& fileName, const DownloadLimits& limits,
                     UpgradeView& view);
