// An arbitrary contact list answer split into records and fields.
#include "contact_entry.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString answer = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& record : contactRecordsOf(answer)) {
        require(!record.isEmpty() && !record.contains(QLatin1Char(',')));
        const ContactEntry entry = parseContact(record);
        // With all four fields the record is exactly its fields joined.
        if (record.count(QLatin1Char(':')) >= 3) {
            require(QStringList{entry.username, entry.phone, entry.cornet, entry.id}.join(
                        QLatin1Char(':')) == record);
        }
    }
    return 0;
}
