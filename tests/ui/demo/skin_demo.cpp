// Shows one skin as a window, for screenshots of skins and start-up figures.
// skin_demo SKIN_FOLDER SKIN_FILE [--exit-when-shown] [--browser] [--open URL]
//   --browser   adds a browser control that shows no page (memory figures)
//   --open URL  shows URL in the skin's browser control "webs" (screenshots)
#include "exit_when_shown.h"
#include "tab_layout_ui.h"
#include "web_browser_ui.h"
#include "window_impl_base.h"

#include <QApplication>
#include <QStringList>
#include <cstdio>

namespace {

class SkinWindow : public WindowImplBase
{
public:
    SkinWindow(QString folder, QString file) : m_folder(std::move(folder)), m_file(std::move(file))
    {
    }

    QString GetWindowClassName() const override { return QStringLiteral("SkinDemo"); }
    QString GetSkinFolder() const override { return m_folder; }
    QString GetSkinFile() const override { return m_file; }

private:
    QString m_folder;
    QString m_file;
};

// A browser page that is set up but not shown, as the main window's offers tab.
void addBrowserPage(SkinWindow& window)
{
    auto* tabs = window.paintManager().FindControl<CTabLayoutUI>(QStringLiteral("tabs"));
    if (!tabs)
        return;
    auto* web = new CWebBrowserUI;
    web->SetName(QStringLiteral("webs"));
    web->SetHomePage(QStringLiteral("http://127.0.0.1:1/pcphone/preferential.php"));
    web->SetAutoNavigation(true);
    tabs->Add(web);
}

// Brings the tab page holding the control to the front and shows the page.
void openPage(SkinWindow& window, const QString& url)
{
    auto* web = window.paintManager().FindControl<CWebBrowserUI>(QStringLiteral("webs"));
    if (!web)
        return;
    QWidget* page = web;
    while (page->parentWidget() && !qobject_cast<CTabLayoutUI*>(page->parentWidget()))
        page = page->parentWidget();
    if (auto* tabs = qobject_cast<CTabLayoutUI*>(page->parentWidget()))
        tabs->setCurrentWidget(page);
    web->NavigateUrl(url);
}

} // namespace

int main(int argc, char** argv)
{
    CPaintManagerUI::SetInstance(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr,
                     "usage: skin_demo SKIN_FOLDER SKIN_FILE [--exit-when-shown] [--browser]\n");
        return 2;
    }
    SkinWindow window(args[1], args[2]);
    if (!window.Create(nullptr, QStringLiteral("Kelvox网络电话"), 0, 0, 0, 0)) {
        std::fprintf(stderr, "skin_demo: cannot load %s\n", qPrintable(args[2]));
        return 1;
    }
    if (args.contains(QStringLiteral("--browser")))
        addBrowserPage(window);
    if (const int open = args.indexOf(QStringLiteral("--open")); open > 0 && open + 1 < args.size())
        openPage(window, args[open + 1]);
    ExitWhenShown* exitWhenShown = nullptr;
    if (args.contains(QStringLiteral("--exit-when-shown")))
        exitWhenShown = new ExitWhenShown(&window);
    window.CenterWindow();
    window.ShowWindow();
    const int code = CPaintManagerUI::MessageLoop();
    delete exitWhenShown;
    return code;
}
