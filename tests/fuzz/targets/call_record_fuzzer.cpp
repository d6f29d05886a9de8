// An arbitrary call-record file, read, trimmed and pruned; and a record of
// arbitrary values written and read back.
#include "call_record_file.h"
#include "fuzz_support.h"

#include <algorithm>

namespace {
const QString kPath = QStringLiteral("KVPhone/calledLog13800000001.called");

CallRecord recordOf(FuzzedDataProvider& input)
{
    CallRecord record;
    for (QString* field : {&record.calledUser, &record.phone, &record.time, &record.timeLen,
                           &record.calledType, &record.state})
        *field = takeText(input, 24);
    // The record counter counts calls: never negative, never ten digits.
    record.index = input.ConsumeIntegralInRange<int>(0, 999999999);
    return record;
}

// What a value looks like once stored: separators in their full-width forms,
// line breaks as spaces.
bool storedAs(const QString& stored, const QString& value)
{
    if (stored.size() != value.size())
        return false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        const bool separator = c == QLatin1Char(',') || c == QLatin1Char('=') ||
                               c == QLatin1Char(';') || c == QLatin1Char('\r') ||
                               c == QLatin1Char('\n');
        if (separator ? stored[i] == c : stored[i] != c)
            return false;
    }
    return true;
}

void checkRoundTrip(const CallRecord& record)
{
    const CallRecord back = CallRecordFile::parseLine(CallRecordFile::formatLine(record));
    require(storedAs(back.phone, record.phone) && storedAs(back.time, record.time) &&
            storedAs(back.timeLen, record.timeLen) &&
            storedAs(back.calledType, record.calledType) && storedAs(back.state, record.state));
    require(storedAs(back.calledUser, record.calledUser));
    require(back.index == record.index);
}

QStringList linesOf(const QList<CallRecord>& records)
{
    QStringList lines;
    for (const CallRecord& record : records)
        lines.append(CallRecordFile::formatLine(record));
    return lines;
}

// The line without what undecodable bytes read as.
QString decodable(QString line)
{
    return line.remove(QChar::ReplacementCharacter);
}

void checkEdits(const CallRecordFile& file, const CallRecord& added)
{
    // The records stay as they were and the new one comes last. A character
    // cut off at the very end of the old file reads as nothing there, but as a
    // replacement character once a line follows it: in the old last record,
    // or as a line of its own.
    const QStringList before = linesOf(file.records());
    file.append(added);
    const QStringList after = linesOf(file.records());
    require(after.size() >= before.size() + 1 && after.last() == CallRecordFile::formatLine(added));
    for (qsizetype i = 0; i < before.size(); ++i)
        require(decodable(after[i]) == decodable(before[i]));
    const int index = added.index;
    const auto others = [index](const QList<CallRecord>& records) {
        return std::count_if(records.begin(), records.end(),
                             [index](const CallRecord& r) { return r.index != index; });
    };
    const qsizetype kept = others(file.records());
    file.removeIndex(index);
    // A line without a number in its index field reads as index 0 but is no
    // deleted record's match.
    require(others(file.records()) == kept && (index == 0 || file.records().size() == kept));
    file.highestIndex();
    const qsizetype left = file.records().size();
    file.dropOldest();
    require(file.records().size() == std::max<qsizetype>(left - 1, 0));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const CallRecord record = recordOf(input);
    checkRoundTrip(record);

    std::string keep;
    const QByteArrayView existing = restOf(input, keep);
    startInEmptyFolder();
    const CallRecordFile file(kPath);
    file.append(record); // makes the folder
    putFile(kPath, existing);
    checkEdits(file, record);
    return 0;
}
