/*
 * Builds service URLs from the endpoints copied at construction and fetches them. It also offers
 * static helpers to read one key from a flat answer and to sign a value. Query pairs are added in
 * the order given.
 */
#include "service_client.h"

#include "find_value.h"
#include "http_client.h"
#include "service_url.h"
#include "sign.h"

QString ServiceClient::url(Endpoint endpoint, const QString& path, const Query& query) const
{
    ServiceUrl url(endpoint, path, m_endpoints);
    for (const auto& [key, value] : query)
        url.add(key, value);
    return url.toString();
}

QString ServiceClient::get(Endpoint endpoint, const QString& path, const Query& query,
                           const QString& encoding) const
{
    return httpGet(url(endpoint, path, query), encoding);
}

QString ServiceClient::value(const QString& answer, const QString& key)
{
    return findValue(key, answer, QLatin1Char(','), QLatin1Char(':'));
}

QString ServiceClient::sign(const QString& value)
{
    return makeSign(value + QLatin1String(kSignSalt));
}
