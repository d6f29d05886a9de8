/*
 * Turns each class name in a skin file into one of the program's controls. QUiLoader asks
 * createWidget for every element; createWidget looks the class up in a fixed table of factories,
 * builds the control under the given parent and gives it the skin's name. The process has one
 * loader, built while the library paths are empty so that no Designer plugins are picked up.
 */
#include "skin_loader.h"

#include "button_ui.h"
#include "check_box_ui.h"
#include "combo_ui.h"
#include "container_ui.h"
#include "edit_ui.h"
#include "label_ui.h"
#include "list_container_element_ui.h"
#include "list_ui.h"
#include "option_ui.h"
#include "progress_ui.h"
#include "rich_edit_ui.h"
#include "tab_layout_ui.h"
#include "text_ui.h"
#include "web_browser_ui.h"

#include <QCoreApplication>
#include <functional>

namespace {

using Factory = std::function<QWidget*(QWidget*)>;

// Each factory builds Control under the given parent, so Qt's parent ownership deletes it with
// that parent.
template <typename Control> Factory make()
{
    return [](QWidget* parent) -> QWidget* { return new Control(parent); };
}

// Designer class -> control kind (see the README on authoring skins).
const QHash<QString, Factory>& factories()
{
    // Built on the first call and kept; several Designer classes may map to one control, e.g.
    // QPushButton and QToolButton both become CButtonUI.
    static const QHash<QString, Factory> table = {
        {QStringLiteral("QWidget"), make<CContainerUI>()},
        {QStringLiteral("QFrame"), make<CContainerUI>()},
        {QStringLiteral("QLabel"), make<CLabelUI>()},
        {QStringLiteral("CTextUI"), make<CTextUI>()},
        {QStringLiteral("QPushButton"), make<CButtonUI>()},
        {QStringLiteral("QToolButton"), make<CButtonUI>()},
        {QStringLiteral("QRadioButton"), make<COptionUI>()},
        {QStringLiteral("QCheckBox"), make<CCheckBoxUI>()},
        {QStringLiteral("QLineEdit"), make<CEditUI>()},
        {QStringLiteral("QComboBox"), make<CComboUI>()},
        {QStringLiteral("QStackedWidget"), make<CTabLayoutUI>()},
        {QStringLiteral("QTextEdit"), make<CRichEditUI>()},
        {QStringLiteral("QProgressBar"), make<CProgressUI>()},
        {QStringLiteral("CListUI"), make<CListUI>()},
        {QStringLiteral("CListContainerElementUI"), make<CListContainerElementUI>()},
        {QStringLiteral("CWebBrowserUI"), make<CWebBrowserUI>()},
    };
    return table;
}

} // namespace

SkinLoader& SkinLoader::instance()
{
    // QUiLoader loads every Designer plugin found under the library paths as
    // it is constructed, so there must be none at that moment.
    static SkinLoader* loader = [] {
        const QStringList libraryPaths = QCoreApplication::libraryPaths();
        // The paths are empty only while the constructor runs; restoring them next lets the rest
        // of the program still find its plugins.
        QCoreApplication::setLibraryPaths({});
        auto* created = new SkinLoader;
        QCoreApplication::setLibraryPaths(libraryPaths);
        // Also drops QUiLoader's own plugin search paths, so later loads find no Designer plugins
        // either.
        created->clearPluginPaths();
        return created;
    }();
    return *loader;
}

QWidget* SkinLoader::createWidget(const QString& className, QWidget* parent, const QString& name)
{
    const auto factory = factories().constFind(className);
    // A class missing from the table yields no widget.
    if (factory == factories().cend())
        return nullptr;
    QWidget* widget = (*factory)(parent);
    widget->setObjectName(name);
    return widget;
}
