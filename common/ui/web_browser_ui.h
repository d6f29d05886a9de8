#pragma once

#include "container_ui.h"

class QWidget;

// An embedded web page. The web engine is loaded (from the browser plugin)
// when the first page is to be shown: NavigateUrl, or showing the control with
// automatic navigation to its home page. When the engine's page process ends,
// the control shows a short notice with "重新加载" in place of the page.
class CWebBrowserUI : public CContainerUI
{
    Q_OBJECT

public:
    explicit CWebBrowserUI(QWidget* parent = nullptr);

    void SetHomePage(const QString& url) { m_homePage = url; }
    QString GetHomePage() const { return m_homePage; }
    void SetAutoNavigation(bool automatic = true);
    bool IsAutoNavigation() const { return m_autoNavigation; }
    void NavigateHomePage() { NavigateUrl(m_homePage); }
    void NavigateUrl(const QString& url);

    // The page's address and title; empty before a page is shown.
    QString GetLocationUrl() const;
    QString GetTitle() const;

    // True once a page was shown in this process (the engine is loaded).
    static bool isEngineLoaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createView();
    void showPageEnded();
    void reload();

    QString m_homePage;
    QString m_lastUrl;
    bool m_autoNavigation = false;
    QWidget* m_view = nullptr;
    QWidget* m_pageEnded = nullptr;
};
