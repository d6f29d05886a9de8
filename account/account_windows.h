#pragma once

// Lets the main window open the login window after a switch of user and
// the account menu. Called once at start, before any window.
void connectAccountWindows();
