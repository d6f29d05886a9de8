// An arbitrary "config.conf", read and then changed by one setting.
#include "ansi_text.h"
#include "fuzz_support.h"
#include "settings.h"

#include <QStringList>

namespace {
// Texts whose ANSI form reaches 1000 bytes are left unchecked; the promises below are made only
// for shorter configurations.
bool readWhole(const QString& text)
{
    return toAnsi(text).size() < 1000;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString key = takeText(input, 16);
    const QString value = takeText(input, 32);
    std::string keep;
    const QByteArrayView file = restOf(input, keep);

    startInEmptyFolder();
    makeDataFolder();
    putFile(configPath(), file);
    const QString before = readConfig();
    // The answer is dropped: the lookup runs only so that reading an arbitrary key is fuzzed along
    // with writing it.
    configValue(key);
    writeConfigValue(key, value);
    const QString after = readConfig();
    if (key.isEmpty() || key.contains(QChar(0)) || !readWhole(before) || !readWhole(after))
        return 0;
    // The pair is there, and every other pair kept.
    const QStringList pairs = after.split(QLatin1Char(','));
    require(after.contains(key + QLatin1Char('=')));
    for (const QString& pair : before.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        // Only a pair named by the key and holding '=' may change; with key "a" and before
        // "a=1,b=2", the pair "b=2" must still be found after.
        if (pair.section(QLatin1Char('='), 0, 0) != key || !pair.contains(QLatin1Char('=')))
            require(pairs.contains(pair));
    }
    return 0;
}
