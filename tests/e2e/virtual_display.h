#pragma once

#include "child_process.h"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// An X display of the test's own (Xvfb on a free display number), looked at
// and typed into from outside as a user would, with xdotool and xprop.
// Stopped when the object goes.
class VirtualDisplay
{
public:
    VirtualDisplay();

    // ":N", for DISPLAY.
    const std::string& name() const { return m_name; }

    // The id of a shown window with this caption whose icon name is the
    // given text (message boxes carry their text there); waits up to timeout.
    std::optional<std::string> waitForWindow(const std::string& caption, const std::string& text,
                                             std::chrono::milliseconds timeout);
    bool isShown(const std::string& window);
    // Gives the window the keyboard focus and presses the key there.
    void pressKey(const std::string& window, const std::string& key);
    // Caption and icon name of every shown window, one per line.
    std::string describeWindows();

private:
    std::vector<std::string> shownWindows(const std::string& captionPattern);
    std::string property(const std::string& window, const std::string& name);
    std::string run(const std::vector<std::string>& arguments);

    ChildProcess m_server;
    std::string m_name;
};
