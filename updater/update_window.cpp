/*
 * Runs the updater's window. InitWindow finds the title, the progress bar and the text label,
 * starts a worker thread on upgradeThread and arms a one-second timer on the label. The worker
 * reports back through the UpgradeView methods: bar updates, message boxes and the web site are
 * queued to the window's thread with runOnThreadOf. The cancel, done and finished flags are
 * atomics shared by both threads. On each timer tick the window checks the done flag and, once it
 * is set, starts the phone program and ends the message loop.
 */
#include "update_window.h"

#include "label_ui.h"
#include "message_box.h"
#include "paint_manager_ui.h"
#include "progress_ui.h"
#include "shell.h"
#include "ui_thread.h"

#include <memory>

namespace {
constexpr int kDoneTimerId = 1032;
constexpr int kDoneTimerPeriodMs = 1000;
constexpr std::chrono::milliseconds kWorkerPollInterval(10);
} // namespace

update::update(UpgradeOptions options) : m_options(std::move(options)) {}

update::~update()
{
    // The destructor waits for the worker with no time limit; setting the flag first asks it to
    // stop.
    m_cancelled = true;
    if (m_worker.joinable())
        m_worker.join();
}

void update::InitWindow()
{
    if (CControlUI* title = m_paintManager.FindControl(QStringLiteral("mainTitle")))
        title->SetText(QStringLiteral("Kelvox网络电话升级"));
    m_downloadProgress =
        m_paintManager.FindControl<CProgressUI>(QStringLiteral("download_progress"));
    progressText = m_paintManager.FindControl<CLabelUI>(QStringLiteral("showtext"));

    m_worker = std::thread([this] {
        upgradeThread(*this, m_options);
        // Set only after upgradeThread returns, so stopWorker can poll for the end instead of
        // blocking in join.
        m_workerFinished = true;
    });
    // The timer belongs to the label, so its ticks reach Notify with "showtext" as the sender.
    m_paintManager.SetTimer(progressText, kDoneTimerId, kDoneTimerPeriodMs);
}

void update::Notify(Notification& msg)
{
    const QString sender = msg.sender ? msg.sender->GetName() : QString();
    if (msg.type == QLatin1String("click")) {
        static const QStringList frameButtons = {
            QStringLiteral("closebtn"), QStringLiteral("minbtn"), QStringLiteral("maxbtn"),
            QStringLiteral("restorebtn"), QStringLiteral("closeBtn2")};
        if (frameButtons.contains(sender))
            onFrameButton(sender);
        else if (sender == QLatin1String("cancel_update"))
            askToCancel();
    } else if (msg.type == QLatin1String("timer") && sender == QLatin1String("showtext")) {
        finishWhenDone();
    }
}

bool update::stopWorker(std::chrono::milliseconds grace)
{
    if (!m_worker.joinable())
        return true;
    m_cancelled = true;
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (!m_workerFinished && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(kWorkerPollInterval);
    if (!m_workerFinished)
        return false;
    m_worker.join();
    return true;
}

void update::onFrameButton(const QString& name)
{
    if (name == QLatin1String("closebtn") || name == QLatin1String("closeBtn2")) {
        // Closing is refused until the worker has called setUpgradeDone.
        if (upgradeDone)
            postQuitMessage(0);
        else
            ::showMessage(nullptr, QStringLiteral("程序正在升级中，不能关闭此窗口"));
        return;
    }
    if (name == QLatin1String("minbtn"))
        Minimize();
    else if (name == QLatin1String("maxbtn"))
        Maximize();
    else
        Restore();
}

void update::askToCancel()
{
    if (messageBox(this, QStringLiteral("软件在升级中，确定要取消升级吗？"), QStringLiteral("提示"),
                   MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    m_cancelled = true;
    postQuitMessage(0);
}

void update::finishWhenDone()
{
    if (!upgradeDone)
        return;
    // Whether the softphone starts or not, the updater's work is over.
    startProgram(QStringLiteral("kelvoxphone"));
    postQuitMessage(0);
}

void update::showProgressText(const QString& text)
{
    if (progressText)
        progressText->SetText(text);
}

void update::showDownloadProgress(int percent)
{
    runOnThreadOf(this, [this, percent] {
        if (!m_downloadProgress)
            return;
        // Without a known size the bar only shows that something is happening.
        m_downloadProgress->SetMaxValue(percent < 0 ? 0 : 100);
        m_downloadProgress->SetValue(std::max(percent, 0));
    });
}

// The box is shown by the user-interface thread while the worker waits for it
// to close; a cancel releases the worker at once, and a box not yet shown is
// then left out.
void update::showMessage(const QString& text)
{
    // Shared ownership keeps the flag alive if a cancel ends the worker's wait before the queued
    // call has run.
    auto closed = std::make_shared<std::atomic<bool>>(false);
    runOnThreadOf(this, [this, text, closed] {
        if (!m_cancelled)
            messageBox(this, text);
        *closed = true;
    });
    // Polls every 10 ms; a cancel ends the wait even while the box is still open.
    while (!*closed && !m_cancelled)
        std::this_thread::sleep_for(kWorkerPollInterval);
}

void update::openWebSite(const QUrl& url)
{
    runOnThreadOf(this, [url] { openUrl(url.toString()); });
}
