/*
 * Parses the service's command line into ServiceOptions, starting from the defaults in the struct
 * and overwriting one field per option. --publish and --force-result each take two values and the
 * other options one; a repeated option keeps its last value. The first bad option stops parsing
 * with a message and no options.
 */
#include "service_options.h"

#include <charconv>
#include <string_view>

namespace {
bool parsePort(std::string_view text, int& port)
{
    // from_chars takes plain decimal digits with an optional minus sign, without leading spaces or
    // a plus.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // The whole text must be consumed and in range: "8080" passes, "8080x" stops early, "-1" and
    // "70000" fall outside, and an empty value is an error.
    return error == std::errc() && end == text.data() + text.size() && port >= 0 && port <= 65535;
}
} // namespace

const char* ServiceOptions::usage()
{
    return "usage: kelvox-service [--data FOLDER] [--host ADDRESS] [--api-port PORT]\n"
           "                      [--web-port PORT]\n"
           "       kelvox-service [--data FOLDER] --publish VERSION PACKAGE.zip\n"
           "       kelvox-service [--data FOLDER] --force-result PATH RESULT\n"
           "A port of 0 takes a free one; the ports in use are printed as\n"
           "\"listening api=PORT web=PORT\" once the service answers.\n"
           "--force-result makes the endpoint PATH (\"/change_pwd\", ...) answer RESULT\n"
           "to every request until it is given an empty RESULT.\n";
}

std::optional<ServiceOptions> ServiceOptions::parse(int argc, char** argv, std::string& message)
{
    ServiceOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        const int valuesNeeded = name == "--publish" || name == "--force-result" ? 2 : 1;
        // Checks that the last value the option needs exists: with argc 3, "--publish" at i 1
        // needs index 3, which is not below argc, so it fails.
        if (i + valuesNeeded >= argc) {
            message = "missing value after " + std::string(name);
            return std::nullopt;
        }
        // Read before the option is known, so an unknown option in last place is reported as
        // missing a value.
        const std::string value = argv[i + 1];
        bool valid = true;
        if (name == "--data")
            options.dataFolder = value;
        else if (name == "--host")
            options.host = value;
        else if (name == "--api-port")
            valid = parsePort(value, options.apiPort);
        else if (name == "--web-port")
            valid = parsePort(value, options.webPort);
        else if (name == "--publish") {
            options.publishVersion = value;
            options.publishFile = argv[i + 2];
        } else if (name == "--force-result") {
            options.forcedResult.emplace(value, argv[i + 2]);
        } else {
            message = "unknown option " + std::string(name);
            return std::nullopt;
        }
        if (!valid) {
            message = "not a port: " + value;
            return std::nullopt;
        }
        // Skips the consumed values; the loop's ++i then moves on to the next option name.
        i += valuesNeeded;
    }
    return options;
}
