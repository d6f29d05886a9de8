/*
 * Runs an Xvfb server on a display number it picks itself. It drives that display with xdotool and
 * xprop, each run as a child process with DISPLAY set to the display and a UTF-8 locale. Windows
 * are found by searching the visible windows whose name matches a pattern and then reading their
 * properties. Waits poll every 100 ms until a deadline.
 */
#include "virtual_display.h"

#include <sstream>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

VirtualDisplay::VirtualDisplay()
    // Xvfb picks a free display number itself and writes it to the pipe.
    : m_server(
          {KV_XVFB_PROGRAM, "-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"})
{
    // Xvfb writes the display number as a line of output once it is ready. No line within 20 s, or
    // an empty one, counts as a failed start.
    const auto number = m_server.readLine(20s);
    if (!number || number->empty())
        throw std::runtime_error("Xvfb did not start");
    m_name = ":" + *number;
}

std::optional<std::string> VirtualDisplay::waitForWindow(const std::string& caption,
                                                         const std::string& text,
                                                         std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The do-while checks at least once, even with a zero timeout.
    do {
        // ^ and $ anchor the caption so partial names do not match, and the caption is used as a
        // regular expression as given. The icon name must then equal text exactly.
        for (const std::string& window : shownWindows("^" + caption + "$")) {
            if (property(window, "_NET_WM_ICON_NAME") == text)
                return window;
        }
        std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

bool VirtualDisplay::isShown(const std::string& window)
{
    // The pattern '.' matches any non-empty name, so this lists the visible windows that have a
    // name.
    for (const std::string& shown : shownWindows("."))
        if (shown == window)
            return true;
    return false;
}

void VirtualDisplay::pressKey(const std::string& window, const std::string& key)
{
    // windowfocus --sync waits until the window has the focus before the key is sent.
    run({KV_XDOTOOL_PROGRAM, "windowfocus", "--sync", window, "key", key});
}

std::string VirtualDisplay::describeWindows()
{
    std::string description;
    for (const std::string& window : shownWindows("."))
        description += "\"" + property(window, "_NET_WM_NAME") + "\" / \"" +
                       property(window, "_NET_WM_ICON_NAME") + "\"\n";
    return description;
}

std::vector<std::string> VirtualDisplay::shownWindows(const std::string& captionPattern)
{
    std::istringstream ids(
        run({KV_XDOTOOL_PROGRAM, "search", "--onlyvisible", "--name", captionPattern}));
    std::vector<std::string> windows;
    for (std::string id; std::getline(ids, id);)
        windows.push_back(id);
    return windows;
}

// The text of a window's string property; empty when it has none.
std::string VirtualDisplay::property(const std::string& window, const std::string& name)
{
    // xprop prints a line such as NAME = "text". The text between the first and last quote is
    // taken, so quotes inside the value stay. With no quote, or only one, the result is empty.
    const std::string line = run({KV_XPROP_PROGRAM, "-id", window, "-notype", name});
    const auto first = line.find('"');
    const auto last = line.rfind('"');
    if (first == std::string::npos || last == first)
        return {};
    return line.substr(first + 1, last - first - 1);
}

// Runs a tool on this display, bounded in time; its output.
std::string VirtualDisplay::run(const std::vector<std::string>& arguments)
{
    // xprop writes the texts in the locale's encoding: UTF-8, as the programs.
    ChildProcess tool(arguments, {{"DISPLAY", m_name}, {"LC_ALL", "C.UTF-8"}});
    std::string output;
    // Lines are read until readLine gives none, each read waiting at most 10 s. The tool is then
    // given 5 s to end.
    while (const auto line = tool.readLine(10s))
        output += *line + "\n";
    tool.wait(5s);
    return output;
}
