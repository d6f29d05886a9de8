#pragma once

#include "call_record.h"

#include <QList>
#include <QString>

// The subscriber's call-record file: one record per line,
// "calledUser=…,phone=…,time=…,timeLen=…,calledType=…,state=…,index=N;" in
// the ANSI code page. Values are written in a form that cannot break the
// line apart, and every rewrite keeps each line whole.
class CallRecordFile
{
public:
    explicit CallRecordFile(const QString& path) : m_path(path) {}

    // The record as one line, CR LF included.
    static QString formatLine(const CallRecord& record);
    // The record a line holds; a line without a phone gives an empty phone.
    static CallRecord parseLine(const QString& line);

    void append(const CallRecord& record) const;
    // Every record of the file, oldest first; a missing file has none.
    QList<CallRecord> records() const;
    // Drops every record with this index; other lines stay as they were.
    void removeIndex(int index) const;
    // Drops the first (oldest) line.
    void dropOldest() const;
    void clear() const;
    // The highest index of any record, 0 for none.
    int highestIndex() const;

private:
    QStringList lines() const;
    void writeLines(const QStringList& lines) const;

    QString m_path;
};
