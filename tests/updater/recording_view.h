#pragma once

#include "upgrade_view.h"

#include <QStringList>
#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

// Stands in for the window: keeps everything the worker tells it, in order,
// and answers every box at once.
class RecordingView : public UpgradeView
{
public:
    void showProgressText(const QString& text) override;
    void showDownloadProgress(int percent) override;
    void showMessage(const QString& text) override;
    void openWebSite(const QUrl& url) override;
    void setUpgradeDone() override { m_done = true; }
    bool cancelRequested() const override { return m_cancel; }

    void cancel() { m_cancel = true; }
    // Called with every new text, on the worker's thread.
    void onText(std::function<void(const QString&)> listener);

    QStringList texts() const;
    std::vector<int> progress() const;
    QStringList messages() const;
    QStringList sites() const;
    bool upgradeDone() const { return m_done; }

private:
    mutable std::mutex m_mutex;
    QStringList m_texts;
    std::vector<int> m_progress;
    QStringList m_messages;
    QStringList m_sites;
    std::function<void(const QString&)> m_textListener;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_cancel{false};
};
