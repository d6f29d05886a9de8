/*
 * Records each call the upgrade worker makes on its view into lists that share one mutex, so a
 * test can read copies through the getters while the worker still runs. The text listener is the
 * one hook through which a test can act during a run.
 */
#include "recording_view.h"

void RecordingView::showProgressText(const QString& text)
{
    std::function<void(const QString&)> listener;
    {
        std::lock_guard lock(m_mutex);
        m_texts << text;
        // The listener is copied here and called only after the lock is released, so it may call
        // back into this view, through texts() or any other locking method, without deadlocking on
        // the non-recursive std::mutex.
        listener = m_textListener;
    }
    if (listener)
        listener(text);
}

void RecordingView::showDownloadProgress(int percent)
{
    std::lock_guard lock(m_mutex);
    m_progress.push_back(percent);
}

void RecordingView::showMessage(const QString& text)
{
    std::lock_guard lock(m_mutex);
    m_messages << text;
}

void RecordingView::openWebSite(const QUrl& url)
{
    std::lock_guard lock(m_mutex);
    m_sites << url.toString();
}

void RecordingView::onText(std::function<void(const QString&)> listener)
{
    std::lock_guard lock(m_mutex);
    m_textListener = std::move(listener);
}

QStringList RecordingView::texts() const
{
    std::lock_guard lock(m_mutex);
    return m_texts;
}

std::vector<int> RecordingView::progress() const
{
    std::lock_guard lock(m_mutex);
    return m_progress;
}

QStringList RecordingView::messages() const
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

QStringList RecordingView::sites() const
{
    std::lock_guard lock(m_mutex);
    return m_sites;
}
