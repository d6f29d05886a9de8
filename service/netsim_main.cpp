// kelvox-netsim: the telephone network behind the local SIP server.
//
//   kelvox-netsim --data FOLDER [--sip HOST:PORT]
//
// Shares FOLDER/kelvox.db with kelvox-service and the SIP server; prints
// "registered" once its accounts are registered, and runs until SIGINT or
// SIGTERM.
#include "far_end.h"
#include "network_simulator.h"
#include "service_database.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <random>
#include <thread>

namespace {
// Set only from the signal handler and polled by the main loop every 20 ms. Being `volatile
// sig_atomic_t` lets the handler's write be seen there.
volatile std::sig_atomic_t g_stop = 0;

void requestStop(int)
{
    g_stop = 1;
}

// A fresh password on every start: only this process needs to know it.
std::string randomPassword()
{
    std::random_device source;
    std::string password;
    // Makes 20 characters, each picked by `source() % 32` from the 32-letter alphabet.
    for (int i = 0; i < 20; ++i)
        password += "abcdefghijkmnpqrstuvwxyz23456789"[source() % 32];
    return password;
}

void setSipPassword(SqliteDatabase& db, const std::string& user, const std::string& password)
{
    auto lock = db.lock();
    // Keyed on username and domain: a restart overwrites the old password instead of adding a
    // second row.
    db.prepare("INSERT INTO subscriber (username, password) VALUES (?, ?) "
               "ON CONFLICT (username, domain) DO UPDATE SET password = excluded.password")
        .bind(1, user)
        .bind(2, password)
        .run();
}

bool parseArguments(int argc, char** argv, std::string& data, SimulatorOptions& options)
{
    // Reads arguments in name/value pairs. A trailing lone argument is skipped here and rejected
    // by the `argc % 2` check below.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--data") {
            data = value;
        } else if (name == "--sip") {
            const auto colon = value.rfind(':');
            if (colon == std::string::npos)
                return false;
            options.sipHost = value.substr(0, colon);
            options.sipPort = std::atoi(value.c_str() + colon + 1);
        } else {
            return false;
        }
    }
    // With no arguments, `data` stays empty, so the call fails: `--data` is required, while
    // `--sip` falls back to the defaults in `options`.
    return argc % 2 == 1 && !data.empty() && options.sipPort > 0;
}
} // namespace

int main(int argc, char** argv)
{
    std::string data;
    SimulatorOptions options;
    if (!parseArguments(argc, argv, data, options)) {
        std::cerr << "usage: kelvox-netsim --data FOLDER [--sip HOST:PORT]\n";
        return 2;
    }
    std::signal(SIGINT, requestStop);
    std::signal(SIGTERM, requestStop);
    try {
        options.folder = data + "/netsim";
        std::filesystem::create_directories(options.folder);
        SqliteDatabase db(data + "/kelvox.db");
        prepareServiceDatabase(db);
        options.gatewayPassword = randomPassword();
        options.echoPassword = randomPassword();
        // The passwords must be in the database before the simulator is built, because its
        // constructor adds the accounts that register with them.
        setSipPassword(db, kGatewayAccount, options.gatewayPassword);
        setSipPassword(db, kChatEchoNumber, options.echoPassword);

        NetworkSimulator simulator(db, options);
        bool announced = false;
        while (!g_stop) {
            simulator.iterate();
            // Printed at most once, on the first turn where every account reports registered.
            if (!announced && simulator.registered()) {
                std::cout << "registered" << std::endl;
                announced = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "kelvox-netsim: " << error.what() << '\n';
        return 1;
    }
}
