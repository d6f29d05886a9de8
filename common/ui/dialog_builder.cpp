#include "dialog_builder.h"

#include "control_ui.h"
#include "skin_loader.h"
#include "skin_paths.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDir>
#include <QFile>

namespace {

// Attributes a skin gives as dynamic properties of its widgets.
const QStringList kSkinAttributes = {
    QStringLiteral("float"),    QStringLiteral("pos"),          QStringLiteral("bkimage"),
    QStringLiteral("bkcolor"),  QStringLiteral("textcolor"),    QStringLiteral("font"),
    QStringLiteral("inset"),    QStringLiteral("group"),        QStringLiteral("selectedimage"),
    QStringLiteral("userdata"), QStringLiteral("itemshowhtml"), QStringLiteral("vscrollbar"),
    QStringLiteral("width"),    QStringLiteral("height")};

const char kAttributePrefix[] = "kvattr_";

// Skins give attributes as dynamic properties (stdset="0"). Some names ("pos",
// "font") are also real widget properties of another type, so each known one
// is renamed before loading and read back by that name.
QByteArray markAttributes(QByteArray skin)
{
    for (const QString& name : kSkinAttributes) {
        const QByteArray from = "<property name=\"" + name.toLatin1() + "\" stdset=\"0\"";
        const QByteArray to = QByteArray("<property name=\"") + kAttributePrefix + name.toLatin1() +
                              "\" stdset=\"0\"";
        skin.replace(from, to);
    }
    return skin;
}

void applySkinAttributes(QWidget* widget)
{
    auto* control = dynamic_cast<CControlUI*>(widget);
    if (!control)
        return;
    // In list order: "float" before "pos".
    for (const QString& name : kSkinAttributes) {
        const QVariant value = widget->property(kAttributePrefix + name.toLatin1());
        if (value.isValid())
            control->SetAttribute(name, value.toString());
    }
}

// A button that shows only a glyph is named for screen readers by its tooltip.
void nameGlyphButton(QWidget* widget)
{
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (button && button->text().isEmpty() && button->accessibleName().isEmpty())
        button->setAccessibleName(button->toolTip());
}

} // namespace

CControlUI* CDialogBuilder::Create(const QString& skinFile)
{
    QFile file(skinFolder() + QString(skinFile).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    QBuffer skin;
    skin.setData(markAttributes(file.readAll()));
    skin.open(QIODevice::ReadOnly);
    SkinLoader& loader = SkinLoader::instance();
    loader.setWorkingDirectory(QDir(skinFolder()));
    QWidget* root = loader.load(&skin);
    auto* control = dynamic_cast<CControlUI*>(root);
    if (!control) {
        delete root;
        return nullptr;
    }
    // Parents first, so a child's "pos" lands in its parent's final layout.
    applySkinAttributes(root);
    for (QWidget* widget : root->findChildren<QWidget*>()) {
        applySkinAttributes(widget);
        nameGlyphButton(widget);
    }
    return control;
}
