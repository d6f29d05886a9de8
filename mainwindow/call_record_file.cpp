#include "call_record_file.h"

#include "text_file.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// Separators inside a value take their full-width forms and line breaks
// become spaces, so that a name such as "王,老=三;" keeps its record whole.
QString safeValue(QString value)
{
    value.replace(QLatin1Char(','), QChar(0xFF0C))
        .replace(QLatin1Char('='), QChar(0xFF1D))
        .replace(QLatin1Char(';'), QChar(0xFF1B))
        .replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
    return value;
}

// The number the text begins with ("12;" and "12abc" give 12); 0 without one.
int leadingNumber(const QString& text)
{
    qsizetype digits = 0;
    while (digits < text.size() && digits < 9 && text[digits].isDigit())
        ++digits;
    return text.left(digits).toInt();
}

QHash<QString, QString> fieldsOf(const QString& line)
{
    QString body = line.trimmed();
    if (body.endsWith(QLatin1Char(';')))
        body.chop(1);
    QHash<QString, QString> fields;
    for (const QString& pair : body.split(QLatin1Char(','))) {
        const qsizetype equals = pair.indexOf(QLatin1Char('='));
        const QString key = pair.left(equals < 0 ? 0 : equals).trimmed();
        if (!key.isEmpty() && !fields.contains(key))
            fields.insert(key, pair.mid(equals + 1));
    }
    return fields;
}

} // namespace

QString CallRecordFile::formatLine(const CallRecord& record)
{
    // Joined piece by piece: a value such as "50%1" must never be taken for
    // a place holder of the line.
    return QStringLiteral("calledUser=") + safeValue(record.calledUser) +
           QStringLiteral(",phone=") + safeValue(record.phone) + QStringLiteral(",time=") +
           safeValue(record.time) + QStringLiteral(",timeLen=") + safeValue(record.timeLen) +
           QStringLiteral(",calledType=") + safeValue(record.calledType) +
           QStringLiteral(",state=") + safeValue(record.state) + QStringLiteral(",index=") +
           QString::number(record.index) + QLatin1Char(';') + kLineEnd;
}

CallRecord CallRecordFile::parseLine(const QString& line)
{
    const QHash<QString, QString> fields = fieldsOf(line);
    CallRecord record;
    record.calledUser = fields.value(QStringLiteral("calledUser"));
    record.phone = fields.value(QStringLiteral("phone"));
    record.time = fields.value(QStringLiteral("time"));
    record.timeLen = fields.value(QStringLiteral("timeLen"));
    record.calledType = fields.value(QStringLiteral("calledType"));
    record.state = fields.value(QStringLiteral("state"));
    record.index = leadingNumber(fields.value(QStringLiteral("index")));
    return record;
}

void CallRecordFile::append(const CallRecord& record) const
{
    // The data folder may have gone since the login window made it.
    QDir().mkpath(QFileInfo(m_path).path());
    appendTextLines(m_path, formatLine(record));
}

QList<CallRecord> CallRecordFile::records() const
{
    QList<CallRecord> found;
    for (const QString& line : lines())
        found.append(parseLine(line));
    return found;
}

void CallRecordFile::removeIndex(int index) const
{
    // A line without an index field, or with one that holds no number, is
    // nobody's match: it must not go with the record deleted.
    QStringList kept = lines();
    kept.removeIf([index](const QString& line) {
        const QString field = fieldsOf(line).value(QStringLiteral("index"));
        return !field.isEmpty() && field[0].isDigit() && leadingNumber(field) == index;
    });
    writeLines(kept);
}

void CallRecordFile::dropOldest() const
{
    QStringList rest = lines();
    if (rest.isEmpty())
        return;
    rest.removeFirst();
    writeLines(rest);
}

void CallRecordFile::clear() const
{
    writeTextFile(WriteMode::Replace, m_path, QString(), QStringLiteral("txt"));
}

int CallRecordFile::highestIndex() const
{
    int highest = 0;
    for (const CallRecord& record : records())
        highest = std::max(highest, record.index);
    return highest;
}

// The non-blank lines, whole, with LF or CR LF ends taken off.
QStringList CallRecordFile::lines() const
{
    QStringList found;
    for (QString line : readTextFile(m_path).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.trimmed().isEmpty())
            found.append(line);
    }
    return found;
}

void CallRecordFile::writeLines(const QStringList& lines) const
{
    QString text;
    for (const QString& line : lines)
        text += line + kLineEnd;
    writeTextFile(WriteMode::Replace, m_path, text, QStringLiteral("txt"));
}
