#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

// The history of one conversation: one record per line in the ANSI code page,
// "sender   stamp##$$@@text", where every line break of the text is also
// stored as "##$$@@". The pane shows each separator as a line break, so a
// record reads as header line and text.
class ChatHistoryFile
{
public:
    explicit ChatHistoryFile(const QString& path) : m_path(path) {}

    // The header line the pane shows above a text.
    static QString headerOf(const QString& sender, const QString& stamp);
    // The record as one line, its line feed included.
    static QString formatRecord(const QString& sender, const QString& stamp, const QString& text);
    // The records of a history text as the pane shows them; empty lines are skipped.
    static QStringList recordsOf(QByteArrayView history);

    // Appends one record, creating the file and its folder when missing.
    void append(const QString& sender, const QString& stamp, const QString& text) const;
    qint64 size() const;
    // The records of the first bytes of the file, as the pane shows them.
    QStringList recordsUpTo(qint64 bytes) const;

private:
    QString m_path;
};
