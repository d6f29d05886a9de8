#pragma once

#include "local_service.h"

#include <QString>
#include <utility>
#include <vector>

// Requests to a LocalService the way the softphone makes them.
class ServiceClient
{
public:
    using Query = std::vector<std::pair<QString, QString>>;

    explicit ServiceClient(const LocalService& service) : m_endpoints(service.endpoints()) {}

    QString get(Endpoint endpoint, const QString& path, const Query& query,
                const QString& encoding = QString()) const;
    QString url(Endpoint endpoint, const QString& path, const Query& query) const;

    // The value of a key in a flat key:value answer.
    static QString value(const QString& answer, const QString& key);
    // makeSign of the value followed by the salt.
    static QString sign(const QString& value);

private:
    Endpoints m_endpoints;
};
