// An arbitrary number-location answer, decoded as the worker decodes it.
#include "ansi_text.h"
#include "fuzz_support.h"
#include "location_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString answer = fromAnsi(QByteArrayView(data, qsizetype(size)));
    const QString location = locationOf(answer);
    require(location.isEmpty() || answer.contains(QStringLiteral("<location>") + location));
    require(!location.contains(QStringLiteral("</location>")));
    return 0;
}
