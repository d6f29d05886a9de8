/*
 * Provides the shared behaviour of every skin control on top of its QWidget. Named attributes from
 * skins or code arrive through SetAttribute, go to the subclass's applyAttribute first, and are
 * otherwise handled here. Colour, image and font attributes are collected in m_style and rebuilt
 * into a style sheet that matches this widget alone. Setters that change the widget pass their
 * work to runOnThreadOf, while getters read the widget directly, and notifications go to the paint
 * manager of the enclosing window.
 */
#include "control_ui.h"

#include "paint_manager_ui.h"
#include "skin_paths.h"
#include "ui_thread.h"
#include "window_impl_base.h"

#include <QColor>
#include <QLayout>
#include <algorithm>

namespace {

// Type scale of the CJK font: the font indexes the skins use, in pixels.
struct FontStep
{
    int pixels;
    bool bold;
};
// The skin's "font" index selects an entry here; for example, 4 gives 16 px bold.
constexpr FontStep kFontSteps[] = {{12, false}, {12, true}, {13, false},
                                   {14, false}, {16, true}, {18, false}};

QString cssColor(const QString& value)
{
    // A text QColor cannot parse gives the empty string here.
    const QColor color(value.trimmed()); // "#RRGGBB" or "#AARRGGBB"
    if (!color.isValid())
        return {};
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

QString cssImage(const QString& image)
{
    return QStringLiteral("border-image: url(\"%1\") 0 0 0 0 stretch stretch;")
        .arg(resolveSkinImage(image));
}

bool parseBool(const QString& value)
{
    // Only "true" (in any case) or "1" counts as true; any other text, including "yes", is false.
    return value.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
           value.trimmed() == QLatin1String("1");
}

int nextStyleId()
{
    // Each call returns a new number, starting at 1, so no two widgets share a style selector.
    static int id = 0;
    return ++id;
}

} // namespace

QString CControlUI::GetName() const
{
    return widget()->objectName();
}

void CControlUI::SetName(const QString& name)
{
    SetAttribute(QStringLiteral("name"), name);
}

void CControlUI::SetText(const QString& text)
{
    // The text change goes through runOnThreadOf with the widget instead of being applied here,
    // and the same holds for the other setters below.
    runOnThreadOf(widget(), [this, text] { setTextNow(text); });
}

bool CControlUI::IsVisible() const
{
    return !widget()->isHidden();
}

void CControlUI::SetVisible(bool visible)
{
    runOnThreadOf(widget(), [this, visible] { widget()->setVisible(visible); });
}

bool CControlUI::IsEnabled() const
{
    return widget()->isEnabled();
}

void CControlUI::SetEnabled(bool enabled)
{
    runOnThreadOf(widget(), [this, enabled] { widget()->setEnabled(enabled); });
}

void CControlUI::SetFocus()
{
    widget()->setFocus(Qt::OtherFocusReason);
}

QString CControlUI::GetToolTip() const
{
    return widget()->toolTip();
}

void CControlUI::SetToolTip(const QString& tip)
{
    runOnThreadOf(widget(), [this, tip] { widget()->setToolTip(tip); });
}

CControlUI* CControlUI::GetParent() const
{
    // Skips plain widgets between the two, such as a list's content area, and returns the nearest
    // ancestor that is a control.
    for (QWidget* up = widget()->parentWidget(); up; up = up->parentWidget()) {
        if (auto* control = dynamic_cast<CControlUI*>(up))
            return control;
    }
    return nullptr;
}

CPaintManagerUI* CControlUI::GetManager() const
{
    // Null when the top-level window is not a WindowImplBase; notify then sends nothing.
    auto* window = dynamic_cast<WindowImplBase*>(const_cast<QWidget*>(widget())->window());
    return window ? &window->paintManager() : nullptr;
}

void CControlUI::SetFixedWidth(int width)
{
    SetAttribute(QStringLiteral("width"), QString::number(width));
}

void CControlUI::SetFixedHeight(int height)
{
    SetAttribute(QStringLiteral("height"), QString::number(height));
}

void CControlUI::SetAttribute(const QString& name, const QString& value)
{
    // Every attribute, including name, width and height set through the helpers above, takes this
    // route.
    runOnThreadOf(widget(), [this, name, value] { applyAttributeNow(name, value); });
}

void CControlUI::notify(const QString& type, int index)
{
    // The sender is this control, and the index is passed through; it is -1 unless a caller gives
    // one, as the combo box does.
    if (CPaintManagerUI* manager = GetManager())
        manager->SendNotify(this, type, 0, index);
}

QString CControlUI::textNow() const
{
    return widget()->property("text").toString();
}

void CControlUI::setTextNow(const QString& text)
{
    widget()->setProperty("text", text);
}

bool CControlUI::applyAttribute(const QString&, const QString&)
{
    return false;
}

void CControlUI::setCheckedImage(const QString& image)
{
    m_checkedImage = image;
    refreshStyleSheet();
}

void CControlUI::applyAttributeNow(const QString& name, const QString& value)
{
    // A subclass that returns true has taken the attribute entirely, and none of the handling
    // below runs for it.
    if (applyAttribute(name, value))
        return;
    if (name == QLatin1String("pos"))
        applyPos(value);
    else if (name == QLatin1String("float"))
        applyFloat(parseBool(value));
    else if (name == QLatin1String("name"))
        widget()->setObjectName(value);
    else if (name == QLatin1String("text"))
        setTextNow(value);
    else if (name == QLatin1String("tooltip"))
        widget()->setToolTip(value);
    else if (name == QLatin1String("visible"))
        widget()->setVisible(parseBool(value));
    else if (name == QLatin1String("enabled"))
        widget()->setEnabled(parseBool(value));
    else if (name == QLatin1String("width"))
        widget()->setFixedWidth(value.toInt());
    else if (name == QLatin1String("height"))
        widget()->setFixedHeight(value.toInt());
    else if (name == QLatin1String("userdata"))
        m_userData = value;
    else if (name == QLatin1String("inset")) {
        const QStringList parts = value.split(QLatin1Char(','));
        // Ignored without a layout or unless exactly four numbers are given; the order is left,
        // top, right, bottom.
        if (widget()->layout() && parts.size() == 4)
            widget()->layout()->setContentsMargins(parts[0].toInt(), parts[1].toInt(),
                                                   parts[2].toInt(), parts[3].toInt());
    } else if (name == QLatin1String("bkimage") || name == QLatin1String("bkcolor") ||
               name == QLatin1String("textcolor") || name == QLatin1String("font"))
        setStyleValue(name, value);
}

// "left,top,right,bottom": a floating control takes exactly that rectangle in
// its parent; a control placed by a layout takes its width and height.
void CControlUI::applyPos(const QString& value)
{
    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() != 4)
        return;
    const int left = parts[0].trimmed().toInt();
    const int top = parts[1].trimmed().toInt();
    // The third and fourth numbers are edges, not sizes: "10,20,110,60" gives width 100 and height
    // 40.
    const int width = parts[2].trimmed().toInt() - left;
    const int height = parts[3].trimmed().toInt() - top;
    QWidget* self = widget();
    // True only when the parent's layout actually holds this widget, not merely when the parent
    // has a layout.
    const bool placedByLayout = self->parentWidget() && self->parentWidget()->layout() &&
                                self->parentWidget()->layout()->indexOf(self) >= 0;
    // A floating widget, or one outside any layout, is placed at the rectangle directly.
    if (m_float || !placedByLayout) {
        self->setGeometry(left, top, width, height);
        return;
    }
    // A width or height that is zero or negative leaves that dimension free for the layout.
    if (width > 0)
        self->setFixedWidth(width);
    if (height > 0)
        self->setFixedHeight(height);
}

void CControlUI::applyFloat(bool isFloat)
{
    m_float = isFloat;
    QWidget* self = widget();
    QWidget* parent = self->parentWidget();
    // Leaving the layout keeps the current rectangle on screen; setting float to false only clears
    // the flag and does not put the widget back.
    if (isFloat && parent && parent->layout()) {
        const QRect geometry = self->geometry();
        parent->layout()->removeWidget(self);
        self->setGeometry(geometry);
    }
}

void CControlUI::setStyleValue(const QString& key, const QString& value)
{
    // An empty value removes the key, so its declaration drops out of the sheet.
    if (value.isEmpty())
        m_style.remove(key);
    else
        m_style.insert(key, value);
    refreshStyleSheet();
}

// A rule that matches this one widget only (not its children), so skins and the
// application style sheet keep styling everything else.
void CControlUI::refreshStyleSheet()
{
    QWidget* self = widget();
    // The id is assigned on first styling and kept, so the selector stays the same across every
    // rebuild.
    if (!self->property("kvStyleId").isValid())
        self->setProperty("kvStyleId", nextStyleId());
    QString declarations;
    for (auto it = m_style.cbegin(); it != m_style.cend(); ++it) {
        if (it.key() == QLatin1String("bkimage"))
            declarations += cssImage(it.value());
        else if (it.key() == QLatin1String("bkcolor"))
            declarations += QStringLiteral("background-color: %1;").arg(cssColor(it.value()));
        else if (it.key() == QLatin1String("textcolor"))
            declarations += QStringLiteral("color: %1;").arg(cssColor(it.value()));
        else if (it.key() == QLatin1String("font")) {
            // Out-of-range indexes are clamped: "9" gives the last entry, 18 px normal, and "-2"
            // the first.
            const int index = std::clamp(it.value().toInt(), 0, int(std::size(kFontSteps)) - 1);
            declarations += QStringLiteral("font-size: %1px; font-weight: %2;")
                                .arg(kFontSteps[index].pixels)
                                .arg(kFontSteps[index].bold ? "bold" : "normal");
        }
    }
    // The attribute selector matches this widget but not its children, which have no such id.
    const QString selector =
        QStringLiteral("*[kvStyleId=\"%1\"]").arg(self->property("kvStyleId").toInt());
    QString sheet = QStringLiteral("%1 { %2 }").arg(selector, declarations);
    // The checked image is layered on as a separate ":checked" rule for the same widget.
    if (!m_checkedImage.isEmpty())
        sheet += QStringLiteral("\n%1:checked { %2 }").arg(selector, cssImage(m_checkedImage));
    // Without this attribute, a plain QWidget subclass does not paint the background the style
    // sheet gives it.
    self->setAttribute(Qt::WA_StyledBackground, true);
    self->setStyleSheet(sheet);
}
