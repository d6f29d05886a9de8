#pragma once

// Lets the main window open the login window after a switch of user (and,
// once it exists, the account menu). Called once at start, before any window.
void connectAccountWindows();
