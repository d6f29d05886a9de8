#pragma once

#include <QHash>
#include <QString>

// Where the calling service lives. Read from "servers.conf" in the
// installation folder (one Name=value per line, '#' starts a comment); every
// key left out keeps its default on the local service at 127.0.0.1.
enum class Endpoint {
    AccountApiServer,
    MessageServer,
    WapServer,
    WebSite,
    PayServer,
    NumberLocationServer,
};

class Endpoints
{
public:
    static constexpr int kDefaultSipPort = 10090;

    // The settings of the installation, loaded once from "servers.conf" in
    // the current folder.
    static const Endpoints& installed();
    // Settings read from the given file; defaults where it is missing.
    static Endpoints fromFile(const QString& path);
    // Settings parsed from the text of a servers.conf file.
    static Endpoints fromText(const QString& text);

    // "http://host:port" or the configured http(s) base, without trailing '/'.
    QString baseUrl(Endpoint endpoint) const;
    // The SIP server's host name or address, and its port ("SipServer=host"
    // or "SipServer=host:port"; 10090 unless given).
    QString sipServer() const { return m_sipServer; }
    int sipPort() const { return m_sipPort; }

private:
    Endpoints();
    void setSipServer(const QString& value);

    QHash<Endpoint, QString> m_bases;
    QString m_sipServer;
    int m_sipPort = kDefaultSipPort;
};
