#pragma once

#include <QString>

class CControlUI;

// Builds a control tree from a skin file (a Qt Designer UI file) in the skin
// folder. The caller adds the result to a container or a window.
class CDialogBuilder
{
public:
    // The root control of the file; null when the file is missing or invalid.
    CControlUI* Create(const QString& skinFile);
};
