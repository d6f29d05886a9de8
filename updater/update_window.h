#pragma once

#include "upgrade_thread.h"
#include "upgrade_view.h"
#include "window_impl_base.h"

#include <atomic>
#include <chrono>
#include <thread>

class CLabelUI;
class CProgressUI;

// The updater's window. It starts upgradeThread as it opens, shows what the
// worker reports, refuses to close while the worker runs, and starts the
// softphone once the worker says so.
class update : public WindowImplBase, public UpgradeView
{
    Q_OBJECT

public:
    explicit update(UpgradeOptions options = UpgradeOptions());
    ~update() override;

    QString GetWindowClassName() const override { return QStringLiteral("KVDialog"); }
    QString GetSkinFile() const override { return QStringLiteral("update.xml"); }
    void InitWindow() override;
    void Notify(Notification& msg) override;
    // Its close button ends the updater: not for a stray Esc.
    bool ClosesOnEscape() const override { return false; }

    // Asks the worker to stop and waits for it at most `grace`; false when it
    // is still busy (the program then ends without it).
    bool stopWorker(std::chrono::milliseconds grace);
    bool isUpgradeDone() const { return upgradeDone; }

    void showProgressText(const QString& text) override;
    void showDownloadProgress(int percent) override;
    void showMessage(const QString& text) override;
    void openWebSite(const QUrl& url) override;
    void setUpgradeDone() override { upgradeDone = true; }
    bool cancelRequested() const override { return m_cancelled; }

private:
    void onFrameButton(const QString& name);
    void askToCancel();
    void finishWhenDone();

    std::atomic<bool> upgradeDone{false};
    CLabelUI* progressText = nullptr;
    CProgressUI* m_downloadProgress = nullptr;
    UpgradeOptions m_options;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_workerFinished{false};
    std::thread m_worker;
};
