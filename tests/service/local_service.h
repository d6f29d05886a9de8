#pragma once

#include "endpoints.h"

#include <QString>
#include <string>
#include <vector>

// The local calling service run for a test: kelvox-service on free loopback
// ports with a data folder of its own, seeded with the demo accounts. Stopped
// and its folder removed when the object goes.
class LocalService
{
public:
    LocalService();
    ~LocalService();
    LocalService(const LocalService&) = delete;
    LocalService& operator=(const LocalService&) = delete;

    int apiPort() const { return m_apiPort; }
    int webPort() const { return m_webPort; }
    const std::string& dataFolder() const { return m_dataFolder; }
    std::string databasePath() const { return m_dataFolder + "/kelvox.db"; }

    // The text of a "servers.conf" that points every endpoint at this service.
    QString serversConf() const;
    Endpoints endpoints() const { return Endpoints::fromText(serversConf()); }

    // Publishes an update package under the given version; true on success.
    bool publish(const std::string& version, const std::string& zipPath) const;

private:
    void stop();

    std::string m_dataFolder;
    int m_pid = -1;
    int m_apiPort = 0;
    int m_webPort = 0;
};
