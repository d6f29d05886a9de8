/*
 * Declares the plugin class that provides the web-engine browser view through the
 * BrowserViewFactory interface. The plugin loader creates it from its metadata.
 */
#pragma once

#include "browser_view_factory.h"

#include <QObject>

// The web engine behind CWebBrowserUI, loaded on first use.
class BrowserPlugin : public QObject, public BrowserViewFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID BrowserViewFactory_iid)
    Q_INTERFACES(BrowserViewFactory)

public:
    // Sets process-wide sandbox and rendering options, so it has to run before the engine creates
    // any view.
    BrowserPlugin();

    QWidget* createView(QWidget* parent) override;
    void navigate(QWidget* view, const QString& url) override;
    QString url(QWidget* view) const override;
    QString title(QWidget* view) const override;
    void onPageProcessEnded(QWidget* view, std::function<void()> handler) override;
};
