/*
 * Keeps the settings as one comma-separated text of key=value pairs. Each change reads the whole
 * text, rebuilds it, and writes the file back whole and private.
 */
#include "settings.h"

#include "ansi_text.h"
#include "find_value.h"
#include "text_file.h"

#include <QFile>
#include <algorithm>

namespace {
// Reads stop here, so any bytes beyond this never reach readConfig's text.
constexpr qint64 kMaxConfigBytes = 1023;

// The format splits on "," and "=", its lookup drops braces, brackets and
// double quotes, and a zero byte ends the text where it stands.
bool fitsTheFormat(const QString& value)
{
    static const QString kUnkeepable = QStringLiteral(",={}[]\"") + QChar(0);
    return std::none_of(value.begin(), value.end(),
                        [](QChar c) { return kUnkeepable.contains(c); });
}
} // namespace

QString dataFolderName()
{
    return QStringLiteral("KVPhone");
}

QString configPath()
{
    return dataFolderName() + QStringLiteral("/config.conf");
}

QString readConfig()
{
    // A missing file gives the empty text, and so does one that is empty and cannot be opened.
    if (!fileExists(configPath()))
        return {};
    QFile file(configPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.read(kMaxConfigBytes);
    // A zero byte in the file ends the text there, and everything after it is ignored.
    const qsizetype zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return fromAnsi(bytes);
}

void makeDataFolder()
{
    makePrivateFolder(dataFolderName());
}

void writeConfigValue(const QString& key, const QString& value)
{
    if (key.isEmpty())
        return;
    const QString text = readConfig();
    // A value the format cannot hold is stored as "key=", so the key still exists but has no
    // value.
    const QString pair = key + QLatin1Char('=') + (fitsTheFormat(value) ? value : QString());

    QString result;
    qsizetype start = 0;
    // Walks the pairs one by one. With "a=1,b=2", key "b" and value "3", the first part "a=1" does
    // not match and result becomes "a=1,"; the second part matches and the file is written as
    // "a=1,b=3".
    while (!text.isEmpty() && start <= text.size()) {
        qsizetype comma = text.indexOf(QLatin1Char(','), start);
        const qsizetype end = comma < 0 ? text.size() : comma;
        const QStringView part = QStringView(text).mid(start, end - start);
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        // A part without "=" has an empty name, which never equals the key, because an empty key
        // was already rejected.
        const QStringView name = equals < 0 ? QStringView() : part.left(equals);
        if (name == key) {
            result += pair;
            // Everything after the matched pair is kept as it is, including any later pair with
            // the same key.
            if (comma >= 0)
                result += text.mid(comma);
            writePrivateTextFile(configPath(), result);
            return;
        }
        if (comma < 0)
            break;
        result += part;
        result += QLatin1Char(',');
        start = comma + 1;
    }
    // The key was not found, so the new pair is appended: "a=1" with "c=3" becomes "a=1,c=3".
    writePrivateTextFile(configPath(), text.isEmpty() ? pair : text + QLatin1Char(',') + pair);
}

QString configValue(const QString& key)
{
    return findValue(key, readConfig(), QLatin1Char(','), QLatin1Char('='));
}
