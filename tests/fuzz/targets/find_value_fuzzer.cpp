// Looks keys up in arbitrary texts with both separator sets the program uses.
#include "find_value.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const QChar valueSeparator = input.ConsumeBool() ? QLatin1Char('=') : QLatin1Char(':');
    const QString key = takeText(input, 16);
    std::string keep;
    const QString text = QString::fromUtf8(restOf(input, keep));

    const QString value = findValue(key, text, QLatin1Char(','), valueSeparator);
    // A value never reaches past its pair nor keeps what the lookup drops.
    for (QChar dropped : QStringLiteral(",{}[]\""))
        require(!value.contains(dropped));
    require(value.size() <= text.size());
    isDigits(value);
    return 0;
}
