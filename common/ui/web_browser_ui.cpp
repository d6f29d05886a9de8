#include "web_browser_ui.h"

#include "browser_view_factory.h"
#include "plugin_loader.h"

#include <QLabel>
#include <QLayout>

namespace {

BrowserViewFactory* loadedFactory = nullptr;

BrowserViewFactory* loadFactory()
{
    if (!loadedFactory)
        loadedFactory =
            qobject_cast<BrowserViewFactory*>(loadProgramPlugin(QStringLiteral("kvbrowser.so")));
    return loadedFactory;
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
    if (automatic && isVisible() && !m_view && !m_homePage.isEmpty())
        NavigateHomePage();
}

void CWebBrowserUI::NavigateUrl(const QString& url)
{
    if (url.isEmpty())
        return;
    BrowserViewFactory* engine = loadFactory();
    if (!engine) {
        if (!findChild<QLabel*>()) {
            auto* notice = new QLabel(tr("网页组件无法加载，请重新安装程序。"), this);
            notice->setAlignment(Qt::AlignCenter);
            layout()->addWidget(notice);
        }
        return;
    }
    if (!m_view) {
        m_view = engine->createView(this);
        layout()->addWidget(m_view);
    }
    engine->navigate(m_view, url);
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
    if (m_autoNavigation && !m_view && !m_homePage.isEmpty())
        NavigateHomePage();
}
