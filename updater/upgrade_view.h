#pragma once

#include <QString>
#include <QUrl>

// What the update worker needs from the window: it reports every step here
// and never touches a widget itself. Called on the worker's thread.
class UpgradeView
{
public:
    virtual ~UpgradeView() = default;

    // The status line ("showtext").
    virtual void showProgressText(const QString& text) = 0;
    // The download bar: 0 to 100, or -1 while the size is not known.
    virtual void showDownloadProgress(int percent) = 0;
    // A box with the caption "提示" and an OK button; returns once it is closed.
    virtual void showMessage(const QString& text) = 0;
    // Shows a page in the user's browser.
    virtual void openWebSite(const QUrl& url) = 0;
    // The run is over and the softphone is to be started again.
    virtual void setUpgradeDone() = 0;
    // The user cancelled: the worker stops at the next chance, saying nothing.
    virtual bool cancelRequested() const = 0;
};
