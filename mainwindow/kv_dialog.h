#pragma once

#include "window_impl_base.h"

#include <QList>
#include <QPointer>

class CEditUI;
class CRichEditUI;
class KVUI;

// The conversation with one other number: the history and the texts of this
// session in a read-only pane, an input line and a send button. Every text
// shown is also appended to the history file of the peer.
class KVDialog : public WindowImplBase
{
    Q_OBJECT

public:
    static constexpr int kHistoryTimerId = 2027;
    static constexpr int kHistoryDelayMs = 500;
    static constexpr int kMaxTextLength = 400;

    KVDialog(KVUI& owner, const QString& title, const QString& peer, unsigned slot);

    QString GetWindowClassName() const override { return QStringLiteral("KVDialog"); }
    QString GetSkinFile() const override { return QStringLiteral("KVDialog.xml"); }
    void InitWindow() override;
    void Notify(Notification& msg) override;
    void OnFinalMessage() override;

    // Shows a text with its sender and the time and stores it in the history.
    void appendMessage(const QString& sender, const QString& text);

    QString peer() const { return m_peer; }
    unsigned slot() const { return m_slot; }
    bool isHistoryLoaded() const { return m_historyLoaded; }
    // "KVPhone/<peer>.chat"; a peer that is not a plain number is encoded so
    // that the name stays one file inside the data folder.
    static QString historyPathOf(const QString& peer);

protected:
    void changeEvent(QEvent* event) override;

private:
    struct ShownText
    {
        QString sender;
        QString stamp;
        QString text;
    };

    void sendText();
    void loadHistory();
    void showText(const ShownText& shown);
    void storeText(const ShownText& shown);

    QPointer<KVUI> m_owner;
    QString m_title;
    QString m_peer;
    QString m_historyPath;
    unsigned m_slot;
    CEditUI* m_wordEdit = nullptr;
    CRichEditUI* m_chatContent = nullptr;
    // The history as it was when the window opened; what comes later is
    // shown from memory once the history is in, so nothing shows twice.
    qint64 m_historyBytesAtOpen = 0;
    bool m_historyLoaded = false;
    QList<ShownText> m_waitingTexts;
};
