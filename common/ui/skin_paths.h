#pragma once

#include <QString>

// The folder of the skin files ("Skins/"), set when the first window loads
// its skin.
QString skinFolder();
void setSkinFolder(const QString& folder);

// A path for an image named by a skin or a window: "\" becomes "/"; a path
// that exists as given (absolute, or relative to the installation folder, such
// as "Skins/calledIn.png") is kept, anything else is looked up in the skin
// folder ("tree_open.png").
QString resolveSkinImage(const QString& image);
