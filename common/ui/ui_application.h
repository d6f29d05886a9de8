#pragma once

// Prepares the running application for Chinese windows (once): CJK font
// families with simplified glyph forms first, Qt's own Chinese texts for
// standard buttons, and no quitting when the last window closes (the
// programs end only through postQuitMessage).
void setupUiApplication();

// Loads "style.qss" from the skin folder as the application's style sheet,
// once; url() paths in it are relative to the skin folder.
void loadSkinStyleSheet();
