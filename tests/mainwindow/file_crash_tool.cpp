// For bench/crash_writes: writes one of the softphone's files over and over
// with the program's own code until it is killed, or checks afterwards that
// the file is whole.
//   file_crash_tool prepare KIND FOLDER (KIND: trim, settings, chat)
//   file_crash_tool write KIND FOLDER   until killed
//   file_crash_tool check KIND FOLDER   prints what is wrong; exit status 1 then
// Every version the writer leaves is known from its content alone: records
// and texts are numbered, and each one's text follows from its number.
#include "call_record_file.h"
#include "chat_history_file.h"
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>

namespace {
const QString kRecordPath = QStringLiteral("KVPhone/calledLog13800000001.called");
const QString kChatPath = QStringLiteral("KVPhone/13800000002.chat");
const QString kStamp = QStringLiteral("2026-12-13 03:09:56");
constexpr int kKeptRecords = 100;

CallRecord recordNumber(int index)
{
    return {QStringLiteral("联系人%1").arg(index),
            QStringLiteral("1380000%1").arg(index % 10000),
            kStamp,
            QStringLiteral("%1分%2秒").arg(index % 60).arg(index % 59),
            QStringLiteral("callOut"),
            QStringLiteral("answered"),
            index};
}

// Long enough that a write takes more than one block of the disk.
QString chatTextNumber(int number)
{
    return QStringLiteral("第%1条消息，").arg(number).repeated(1 + number % 40);
}

// A record is added, then the oldest dropped once more than the list shows
// are kept: the trim after a hang-up, one record per call.
[[noreturn]] void writeRecords()
{
    const CallRecordFile file(kRecordPath);
    for (int index = file.highestIndex() + 1;; ++index) {
        file.append(recordNumber(index));
        if (file.records().size() > kKeptRecords)
            file.dropOldest();
    }
}

[[noreturn]] void writeSettings()
{
    for (int count = 0;; ++count) {
        writeConfigValue(QStringLiteral("CalledListIndex"), QString::number(count));
        writeConfigValue(QStringLiteral("whetherShowPhoen"),
                         count % 2 ? QStringLiteral("1") : QString());
    }
}

[[noreturn]] void writeChat()
{
    const ChatHistoryFile file(kChatPath);
    for (int number = file.recordsUpTo(file.size()).size();; ++number)
        file.append(QStringLiteral("我"), kStamp, chatTextNumber(number));
}

// The records are whole and numbered without a gap.
QString recordsProblem()
{
    QFile file(kRecordPath);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("no record file");
    const QByteArray bytes = file.readAll();
    if (!bytes.endsWith("\r\n"))
        return QStringLiteral("last line cut");
    const QList<CallRecord> records = CallRecordFile(kRecordPath).records();
    for (qsizetype i = 0; i < records.size(); ++i) {
        const CallRecord& record = records[i];
        if (CallRecordFile::formatLine(record) !=
            CallRecordFile::formatLine(recordNumber(record.index)))
            return QStringLiteral("record %1 damaged").arg(record.index);
        if (i > 0 && record.index != records[i - 1].index + 1)
            return QStringLiteral("gap after record %1").arg(records[i - 1].index);
    }
    return QString();
}

QString settingsProblem()
{
    static const QRegularExpression whole(QStringLiteral(
        "^version=1\\.8,user=13800000001,pwd=ZY54a,CalledListIndex=[0-9]+,whetherShowPhoen=1?$"));
    return whole.match(readConfig()).hasMatch() ? QString() : QStringLiteral("settings damaged");
}

QString chatProblem()
{
    const ChatHistoryFile file(kChatPath);
    const QStringList records = file.recordsUpTo(file.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QString expected = ChatHistoryFile::headerOf(QStringLiteral("我"), kStamp) +
                                 QLatin1Char('\n') + chatTextNumber(int(i));
        if (records[i] != expected)
            return QStringLiteral("text %1 damaged").arg(i);
    }
    QFile raw(kChatPath);
    return raw.open(QIODevice::ReadOnly) && !raw.readAll().endsWith('\n')
               ? QStringLiteral("last text cut")
               : QString();
}

// The first whole version of the file, written before any kill.
void prepare(const QString& kind)
{
    makeDataFolder();
    if (kind == QLatin1String("trim")) {
        CallRecordFile(kRecordPath).append(recordNumber(1));
    } else if (kind == QLatin1String("chat")) {
        ChatHistoryFile(kChatPath).append(QStringLiteral("我"), kStamp, chatTextNumber(0));
    } else {
        for (const auto& [key, value] : {std::pair{"version", "1.8"},
                                         {"user", "13800000001"},
                                         {"pwd", "ZY54a"},
                                         {"CalledListIndex", "0"},
                                         {"whetherShowPhoen", ""}})
            writeConfigValue(QString::fromLatin1(key), QString::fromLatin1(value));
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 || !QDir::setCurrent(QString::fromLocal8Bit(argv[3]))) {
        std::fprintf(stderr,
                     "usage: file_crash_tool prepare|write|check trim|settings|chat FOLDER\n");
        return 2;
    }
    const QString mode = QString::fromLatin1(argv[1]);
    const QString kind = QString::fromLatin1(argv[2]);
    if (mode == QLatin1String("prepare")) {
        prepare(kind);
        return 0;
    }
    if (mode == QLatin1String("write")) {
        if (kind == QLatin1String("trim"))
            writeRecords();
        if (kind == QLatin1String("settings"))
            writeSettings();
        if (kind == QLatin1String("chat"))
            writeChat();
        return 2;
    }
    const QString problem = kind == QLatin1String("trim")       ? recordsProblem()
                            : kind == QLatin1String("settings") ? settingsProblem()
                                                                : chatProblem();
    if (!problem.isEmpty())
        std::printf("%s\n", qPrintable(problem));
    return problem.isEmpty() ? 0 : 1;
}
