// The updater "update": run from the installation folder by the softphone. It
// reads no arguments.
#include "diagnostic_output.h"
#include "paint_manager_ui.h"
#include "update_window.h"

#include <QApplication>
#include <QFile>
#include <QIcon>
#include <cstdlib>

namespace {
// The program's icon in every size the skins provide.
QIcon programIcon()
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString file = QStringLiteral("Skins/icon_update_%1.png").arg(size);
        if (QFile::exists(file))
            icon.addFile(file, QSize(size, size));
    }
    return icon;
}
} // namespace

int main(int argc, char* argv[])
{
    silenceDiagnostics();
    CPaintManagerUI::SetInstance(argc, argv);
    QApplication::setWindowIcon(programIcon());

    // Lives until the process ends, like every window of the programs.
    auto* window = new update;
    if (!window->Create(nullptr, QStringLiteral("Kelvox电话升级"), 0, 0, 300, 550))
        return 0;
    window->CenterWindow();
    window->ShowWindow();
    const int exitCode = CPaintManagerUI::MessageLoop();

    // A cancel ends the program at once, wherever the worker is; it gets a
    // moment to notice, and is left behind if it cannot stop in time.
    if (!window->stopWorker(std::chrono::seconds(2)))
        std::_Exit(exitCode);
    return exitCode;
}
