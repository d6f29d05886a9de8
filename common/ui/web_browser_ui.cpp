/*
 * Shows web pages through a view and engine that come from the browser plugin. The plugin is
 * loaded on the first navigation and shared by every browser control through one file-level
 * pointer. NavigateUrl loads the engine, makes the view once and navigates. When the page process
 * ends, a notice replaces the view until reload navigates again.
 */
#include "web_browser_ui.h"

#include "browser_view_factory.h"
#include "plugin_loader.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>

namespace {

// Stays null until a load succeeds, so a failed load is tried again on the next navigation.
BrowserViewFactory* loadedFactory = nullptr;

BrowserViewFactory* loadFactory()
{
    if (!loadedFactory)
        loadedFactory =
            qobject_cast<BrowserViewFactory*>(loadProgramPlugin(QStringLiteral("kvbrowser.so")));
    return loadedFactory;
}

QLabel* centredText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace

CWebBrowserUI::CWebBrowserUI(QWidget* parent) : CContainerUI(parent)
{
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
}

void CWebBrowserUI::SetAutoNavigation(bool automatic)
{
    m_autoNavigation = automatic;
    // Only a shown control with a home page and no view yet navigates at once; otherwise showEvent
    // does it later.
    if (automatic && isVisible() && !m_view && !m_homePage.isEmpty())
        NavigateHomePage();
}

void CWebBrowserUI::NavigateUrl(const QString& url)
{
    if (url.isEmpty())
        return;
    BrowserViewFactory* engine = loadFactory();
    if (!engine) {
        // Adds the notice only once: an existing QLabel child means it is already there.
        if (!findChild<QLabel*>())
            layout()->addWidget(centredText(tr("网页组件无法加载，请重新安装程序。"), this));
        return;
    }
    if (!m_view)
        createView();
    m_lastUrl = url;
    engine->navigate(m_view, url);
}

void CWebBrowserUI::createView()
{
    // Uses loadedFactory directly, because it is only called after loadFactory succeeded.
    m_view = loadedFactory->createView(this);
    layout()->addWidget(m_view);
    loadedFactory->onPageProcessEnded(m_view, [this] { showPageEnded(); });
}

// The page is gone with its process: an empty area with a notice and a way to
// load the page again, never a blank or frozen view.
void CWebBrowserUI::showPageEnded()
{
    if (!m_pageEnded) {
        m_pageEnded = new QWidget(this);
        m_pageEnded->setObjectName(QStringLiteral("pageEnded"));
        auto* box = new QVBoxLayout(m_pageEnded);
        box->addStretch();
        box->addWidget(centredText(tr("网页已停止运行。"), m_pageEnded));
        auto* again = new QPushButton(tr("重新加载"), m_pageEnded);
        again->setObjectName(QStringLiteral("reloadPageBtn"));
        connect(again, &QPushButton::clicked, this, &CWebBrowserUI::reload);
        box->addWidget(again, 0, Qt::AlignHCenter);
        box->addStretch();
        layout()->addWidget(m_pageEnded);
    }
    m_view->hide();
    m_pageEnded->show();
}

void CWebBrowserUI::reload()
{
    // Prefers the address the view still reports, falling back to the last requested one when it
    // reports none.
    const QString shown = loadedFactory->url(m_view);
    m_pageEnded->hide();
    m_view->show();
    NavigateUrl(shown.isEmpty() ? m_lastUrl : shown);
}

QString CWebBrowserUI::GetLocationUrl() const
{
    return m_view ? loadedFactory->url(m_view) : QString();
}

QString CWebBrowserUI::GetTitle() const
{
    return m_view ? loadedFactory->title(m_view) : QString();
}

bool CWebBrowserUI::isEngineLoaded()
{
    return loadedFactory != nullptr;
}

void CWebBrowserUI::showEvent(QShowEvent* event)
{
    CContainerUI::showEvent(event);
    // Automatic navigation happens only on the first show, because later shows find the view
    // already made.
    if (m_autoNavigation && !m_view && !m_homePage.isEmpty())
        NavigateHomePage();
}
