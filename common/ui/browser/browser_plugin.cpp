#include "browser_plugin.h"

#include <QLoggingCategory>
#include <QQuickWindow>
#include <QUrl>
#include <QWebEngineView>
#include <unistd.h>

namespace {

// The engine refuses to start its sandbox for root and then ends the whole
// process. Run as root (a container, a test machine) the pages go without
// that sandbox; every other user keeps it.
void allowRootWithoutSandbox()
{
    if (geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

} // namespace

BrowserPlugin::BrowserPlugin()
{
    allowRootWithoutSandbox();
    // The engine starts after the application, so it cannot share an OpenGL
    // context: render pages on the CPU, keep Mesa out, and silence the start-up
    // log line whose writing crashes Qt 6.4 without a shared context.
    qputenv("QT_XCB_GL_INTEGRATION", "none");
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false"));
}

QWidget* BrowserPlugin::createView(QWidget* parent)
{
    auto* view = new QWebEngineView(parent);
    view->setContextMenuPolicy(Qt::NoContextMenu);
    return view;
}

void BrowserPlugin::navigate(QWidget* view, const QString& url)
{
    static_cast<QWebEngineView*>(view)->load(QUrl::fromUserInput(url));
}

QString BrowserPlugin::url(QWidget* view) const
{
    return static_cast<QWebEngineView*>(view)->url().toString();
}

QString BrowserPlugin::title(QWidget* view) const
{
    return static_cast<QWebEngineView*>(view)->title();
}

void BrowserPlugin::onPageProcessEnded(QWidget* view, std::function<void()> handler)
{
    QWebEnginePage* page = static_cast<QWebEngineView*>(view)->page();
    QObject::connect(page, &QWebEnginePage::renderProcessTerminated, view,
                     [handler = std::move(handler)] { handler(); });
}
