/*
 * Endpoints starts from a table of defaults covering every Endpoint, and fromText then overlays
 * the Name=value lines, turning each value into a base URL. SipServer is parsed separately into a
 * host and a port. installed() reads servers.conf on its first call and keeps the result; a
 * missing or unreadable file yields the defaults alone.
 */
#include "endpoints.h"

#include <QFile>
#include <QStringList>

namespace {
struct EndpointName
{
    Endpoint endpoint;
    const char* name;
    const char* defaultAddress;
};

// Every Endpoint must appear here: baseUrl returns an empty string for any that does not.
constexpr EndpointName kEndpointNames[] = {
    {Endpoint::AccountApiServer, "AccountApiServer", "127.0.0.1:8899"},
    {Endpoint::MessageServer, "MessageServer", "127.0.0.1:8899"},
    {Endpoint::WapServer, "WapServer", "127.0.0.1:8898"},
    {Endpoint::WebSite, "WebSite", "127.0.0.1:8898"},
    {Endpoint::PayServer, "PayServer", "127.0.0.1:8898"},
    {Endpoint::NumberLocationServer, "NumberLocationServer", "127.0.0.1:8898"},
};

QString toBaseUrl(QString address)
{
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    const bool hasScheme = address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                           address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
    return hasScheme ? address : QStringLiteral("http://") + address;
}
} // namespace

Endpoints::Endpoints() : m_sipServer(QStringLiteral("127.0.0.1"))
{
    for (const EndpointName& entry : kEndpointNames)
        m_bases.insert(entry.endpoint, toBaseUrl(QString::fromLatin1(entry.defaultAddress)));
}

const Endpoints& Endpoints::installed()
{
    // A function-local static: the file is read relative to the current folder on the first call,
    // and later changes to it are not seen.
    static const Endpoints endpoints = fromFile(QStringLiteral("servers.conf"));
    return endpoints;
}

Endpoints Endpoints::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return Endpoints();
    return fromText(QString::fromUtf8(file.readAll()));
}

Endpoints Endpoints::fromText(const QString& text)
{
    Endpoints endpoints;
    for (const QString& rawLine : text.split(QLatin1Char('\n'))) {
        // A '#' anywhere cuts the rest, so a value cannot contain '#'. Lines with no name before
        // '=' or with an empty value are skipped, unknown names are ignored, and a later line
        // overrides an earlier one.
        const QString line = rawLine.section(QLatin1Char('#'), 0, 0).trimmed();
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            continue;
        const QString name = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (value.isEmpty())
            continue;
        if (name == QLatin1String("SipServer")) {
            endpoints.setSipServer(value);
            continue;
        }
        for (const EndpointName& entry : kEndpointNames) {
            if (name == QLatin1String(entry.name))
                endpoints.m_bases[entry.endpoint] = toBaseUrl(value);
        }
    }
    return endpoints;
}

void Endpoints::setSipServer(const QString& value)
{
    const qsizetype colon = value.lastIndexOf(QLatin1Char(':'));
    bool isPort = false;
    // "host:5060" gives host "host" and port 5060; "host:0" or "host:abc" keeps the whole value as
    // the host and port 10090.
    const int port = colon < 0 ? 0 : value.mid(colon + 1).toInt(&isPort);
    const bool hasPort = isPort && port > 0 && port < 65536;
    m_sipServer = hasPort ? value.left(colon) : value;
    m_sipPort = hasPort ? port : kDefaultSipPort;
}

QString Endpoints::baseUrl(Endpoint endpoint) const
{
    return m_bases.value(endpoint);
}
