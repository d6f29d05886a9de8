/*
 * Builds the URL text by appending to one string, and records whether a query has started so
 * separators come out right.
 */
#include "service_url.h"

#include <QUrl>

ServiceUrl::ServiceUrl(Endpoint endpoint, const QString& path, const Endpoints& endpoints)
    : m_url(endpoints.baseUrl(endpoint) + path)
{
}

ServiceUrl& ServiceUrl::add(const QString& key, const QString& value)
{
    // The first key opens the query with "?", and every later key is joined with "&".
    m_url += QLatin1Char(m_hasQuery ? '&' : '?');
    m_url += key + QLatin1Char('=') + QString::fromLatin1(QUrl::toPercentEncoding(value));
    m_hasQuery = true;
    return *this;
}
