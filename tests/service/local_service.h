#pragma once

#include "child_process.h"
#include "endpoints.h"

#include <QString>
#include <memory>
#include <string>

// The local calling service run for a test: kelvox-service on free loopback
// ports with a data folder of its own, seeded with the demo accounts; with
// SIP, also kamailio on a free port and the network simulator registered at
// it. Everything is stopped and the folder removed when the object goes.
class LocalService
{
public:
    enum class Parts
    {
        WebOnly,
        WithSip
    };

    explicit LocalService(Parts parts = Parts::WebOnly);
    ~LocalService();
    LocalService(const LocalService&) = delete;
    LocalService& operator=(const LocalService&) = delete;

    int apiPort() const { return m_apiPort; }
    int webPort() const { return m_webPort; }
    int sipPort() const { return m_sipPort; }
    const std::string& dataFolder() const { return m_dataFolder; }
    std::string databasePath() const { return m_dataFolder + "/kelvox.db"; }
    // The keys the network's voice menu heard in calls to the number, in
    // the order it heard them.
    std::string voiceMenuKeys(const std::string& number) const;

    // The text of a "servers.conf" that points every endpoint at this service.
    QString serversConf() const;
    Endpoints endpoints() const { return Endpoints::fromText(serversConf()); }

    // Stops the SIP server alone, and starts it again on the same port with
    // the same database (a server restart; the network simulator stays).
    void stopSipServer();
    void startSipServer();

    // Publishes an update package under the given version; true on success.
    bool publish(const std::string& version, const std::string& zipPath) const;
    // Makes the endpoint at the path answer this result to every request (a
    // service fault, say "-10"); an empty result lifts it.
    bool forceResult(const std::string& path, const std::string& result) const;

private:
    void startWeb();
    void startSip();
    bool launchSipServer(int port);
    void stop();

    std::string m_dataFolder;
    std::unique_ptr<ChildProcess> m_web;
    std::unique_ptr<ChildProcess> m_network;
    bool m_sipStarted = false;
    int m_apiPort = 0;
    int m_webPort = 0;
    int m_sipPort = 0;
};
