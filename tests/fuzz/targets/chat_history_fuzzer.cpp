// An arbitrary chat history read as the window shows it, and a text of
// arbitrary characters appended to it: the text reads back as one record.
#include "chat_history_file.h"
#include "fuzz_support.h"

namespace {
QString shownForm(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'))
        .replace(QStringLiteral("##$$@@"), QStringLiteral("\n"));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString sender = takeText(input, 16);
    const QString text = takeText(input, 400);
    const QString stamp = QStringLiteral("2026-12-13 03:09:56");
    std::string keep;
    const QByteArrayView history = restOf(input, keep);

    // One record per line at most: nothing runs into the next line.
    require(ChatHistoryFile::recordsOf(history).size() <= history.count('\n') + 1);

    startInEmptyFolder();
    const ChatHistoryFile file(QStringLiteral("KVPhone/13800000002.chat"));
    file.append(sender, stamp, text); // makes the folder
    putFile(QStringLiteral("KVPhone/13800000002.chat"), history);
    const qsizetype before = file.recordsUpTo(file.size()).size();
    file.append(sender, stamp, text);
    const QStringList after = file.recordsUpTo(file.size());
    require(after.size() == before + 1);
    require(after.last() == shownForm(ChatHistoryFile::headerOf(sender, stamp)) +
                                QLatin1Char('\n') + shownForm(text));
    return 0;
}
