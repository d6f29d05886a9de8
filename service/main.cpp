/*
 * Opens the service database and runs in one of three modes chosen by the options: publish an
 * update package, set or lift a forced result, or serve. Serving builds the handlers on the shared
 * database. It installs the account API on one HTTP server and the scripts and pages on another,
 * and runs each server on its own thread until a signal arrives. The exit code is 0 on success, 2
 * for bad options or a bad version, and 1 for any other failure.
 */
#include "account_api.h"
#include "card_recharge.h"
#include "contact_scripts.h"
#include "forced_results.h"
#include "number_location.h"
#include "service_database.h"
#include "service_options.h"
#include "web_pages.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <iostream>
#include <sstream>
#include <thread>

namespace {
int publish(SqliteDatabase& db, const ServiceOptions& options)
{
    if (!UpdateStore::isVersion(options.publishVersion)) {
        std::cerr << "kelvox-service: not a version: " << options.publishVersion << '\n';
        return 2;
    }
    std::ifstream file(options.publishFile, std::ios::binary);
    std::stringstream bytes;
    // The whole file is read into memory before it is published.
    if (!file || !(bytes << file.rdbuf())) {
        std::cerr << "kelvox-service: cannot read " << options.publishFile << '\n';
        return 1;
    }
    UpdateStore(db).publish(options.publishVersion, bytes.str());
    std::cout << "published " << options.publishVersion << '\n';
    return 0;
}

int bindPort(httplib::Server& server, const std::string& host, int port)
{
    // Port 0 takes whatever port the system hands out and returns its number for the banner.
    if (port == 0)
        return server.bind_to_any_port(host);
    return server.bind_to_port(host, port) ? port : -1;
}

// Serves until SIGINT or SIGTERM. The signals are taken by a thread of our
// own, so the servers stop cleanly rather than from inside a handler.
int serve(SqliteDatabase& db, const ServiceOptions& options)
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // The mask must be set before the server threads start, so that they inherit it. Otherwise a
    // signal could land on one of those threads instead of reaching sigwait.
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    AccountApi accountApi(db);
    ContactScripts contactScripts(db);
    CardRecharge cardRecharge(db);
    NumberLocation numberLocation;
    WebPages webPages(db);

    httplib::Server api;
    httplib::Server web;
    accountApi.install(api);
    contactScripts.install(web);
    cardRecharge.install(web);
    numberLocation.install(web);
    webPages.install(web);

    const int apiPort = bindPort(api, options.host, options.apiPort);
    const int webPort = bindPort(web, options.host, options.webPort);
    if (apiPort < 0 || webPort < 0) {
        std::cerr << "kelvox-service: cannot listen on " << options.host << " ports "
                  << options.apiPort << " and " << options.webPort << '\n';
        return 1;
    }
    std::thread apiThread([&api] { api.listen_after_bind(); });
    std::thread webThread([&web] { web.listen_after_bind(); });
    // Both sockets listen already: connections wait in the backlog until the
    // threads accept them.
    std::cout << "listening api=" << apiPort << " web=" << webPort << std::endl;

    int signal = 0;
    sigwait(&signals, &signal);
    // stop makes each listen call return, so both joins can finish.
    api.stop();
    web.stop();
    apiThread.join();
    webThread.join();
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    std::string message;
    const auto options = ServiceOptions::parse(argc, argv, message);
    if (!options) {
        std::cerr << "kelvox-service: " << message << '\n' << ServiceOptions::usage();
        return 2;
    }
    try {
        // The data folder must exist before SQLite can create the database file inside it.
        std::filesystem::create_directories(options->dataFolder);
        SqliteDatabase db(options->databasePath());
        prepareServiceDatabase(db);
        // Publishing takes precedence over setting a forced result, and either mode returns
        // without serving.
        if (!options->publishVersion.empty())
            return publish(db, *options);
        if (options->forcedResult) {
            ForcedResults(db).set(options->forcedResult->first, options->forcedResult->second);
            return 0;
        }
        return serve(db, *options);
    } catch (const std::exception& error) {
        std::cerr << "kelvox-service: " << error.what() << '\n';
        return 1;
    }
}
