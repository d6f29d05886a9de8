/*
 * Reads and writes a conversation's history file. formatRecord flattens a record's header and text
 * into one line with the separator in place of every line break; append writes that line, and
 * recordsOf splits a byte range back into lines, decodes them from the ANSI code page and turns
 * separators into line breaks.
 */
#include "chat_history_file.h"

#include "ansi_text.h"
#include "text_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
const QString kSeparator = QStringLiteral("##$$@@");

QString oneLine(QString text)
{
    // "\r\n" goes first so a Windows line break becomes one separator, not two.
    text.replace(QStringLiteral("\r\n"), kSeparator);
    text.replace(QLatin1Char('\r'), kSeparator);
    text.replace(QLatin1Char('\n'), kSeparator);
    return text;
}
} // namespace

QString ChatHistoryFile::headerOf(const QString& sender, const QString& stamp)
{
    return sender + QStringLiteral("   ") + stamp;
}

QString ChatHistoryFile::formatRecord(const QString& sender, const QString& stamp,
                                      const QString& text)
{
    return oneLine(headerOf(sender, stamp)) + kSeparator + oneLine(text) + QLatin1Char('\n');
}

QStringList ChatHistoryFile::recordsOf(QByteArrayView history)
{
    QStringList records;
    while (!history.isEmpty()) {
        const qsizetype end = history.indexOf('\n');
        // A last line without a line feed is still taken as a record.
        const QByteArrayView line = end < 0 ? history : history.first(end);
        history = end < 0 ? QByteArrayView() : history.sliced(end + 1);
        if (!line.isEmpty())
            records.append(fromAnsi(line).replace(kSeparator, QStringLiteral("\n")));
    }
    return records;
}

void ChatHistoryFile::append(const QString& sender, const QString& stamp, const QString& text) const
{
    QDir().mkpath(QFileInfo(m_path).path());
    appendTextLines(m_path, formatRecord(sender, stamp, text));
}

qint64 ChatHistoryFile::size() const
{
    return QFileInfo(m_path).size();
}

QStringList ChatHistoryFile::recordsUpTo(qint64 bytes) const
{
    QFile file(m_path);
    // A file that cannot be opened, missing included, gives no records.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // At most bytes are read, so the records returned are those within that many bytes from the
    // start.
    return recordsOf(file.read(bytes));
}
