#pragma once

#include "endpoints.h"
#include "package_download.h"
#include "package_reader.h"

class UpgradeView;

struct UpgradeOptions
{
    Endpoints endpoints = Endpoints::installed();
    DownloadLimits download;
    PackageLimits package;
};

// The whole update, run once on its own thread from the working folder (the
// installation folder): asks the message server for a newer package, fetches
// it to "update.zip", unpacks it over the installation and deletes it. Every
// outcome reaches the user through the view; the view learns that the
// softphone may start again, except after a failed version query or a cancel.
void upgradeThread(UpgradeView& view, const UpgradeOptions& options = UpgradeOptions());
