#pragma once

#include <optional>
#include <string>
#include <utility>

// Command line of kelvox-service.
struct ServiceOptions
{
    std::string dataFolder = "service-data";
    std::string host = "127.0.0.1";
    int apiPort = 8899; // account API and message server
    int webPort = 8898; // web site, contact scripts, pay and location services
    // Publish an update package instead of serving: version and zip file.
    std::string publishVersion;
    std::string publishFile;
    // Or make an endpoint answer one result whatever it is asked; an empty
    // result lifts it again.
    std::optional<std::pair<std::string, std::string>> forcedResult;

    // Nothing when the command line is wrong; the message says why.
    static std::optional<ServiceOptions> parse(int argc, char** argv, std::string& message);
    static const char* usage();

    std::string databasePath() const { return dataFolder + "/kelvox.db"; }
};
