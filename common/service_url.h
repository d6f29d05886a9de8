#pragma once

#include "endpoints.h"

#include <QString>

// Builds the URL of one service request: the endpoint's base, the path and
// the query keys in the order they are added. Values are percent-encoded as
// UTF-8 wherever they hold more than letters, digits and "-._~", so a value
// can never add a key of its own.
class ServiceUrl
{
public:
    ServiceUrl(Endpoint endpoint, const QString& path,
               const Endpoints& endpoints = Endpoints::installed());

    ServiceUrl& add(const QString& key, const QString& value);
    QString toString() const { return m_url; }

private:
    QString m_url;
    bool m_hasQuery = false;
};
