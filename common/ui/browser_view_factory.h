#pragma once

#include <QString>
#include <QtPlugin>
#include <functional>

class QWidget;

// What the browser plugin offers. Only the plugin links the web engine, so a
// program pays for it when it first shows a page, not at start.
class BrowserViewFactory
{
public:
    virtual ~BrowserViewFactory() = default;

    virtual QWidget* createView(QWidget* parent) = 0;
    virtual void navigate(QWidget* view, const QString& url) = 0;
    virtual QString url(QWidget* view) const = 0;
    virtual QString title(QWidget* view) const = 0;
    // Called whenever the process that renders the view's page ends (crashed,
    // killed, out of memory); the view then shows nothing until it loads again.
    virtual void onPageProcessEnded(QWidget* view, std::function<void()> handler) = 0;
};

#define BrowserViewFactory_iid "org.kelvox.BrowserViewFactory/2"
Q_DECLARE_INTERFACE(BrowserViewFactory, BrowserViewFactory_iid)
