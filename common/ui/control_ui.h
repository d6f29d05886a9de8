#pragma once

#include <QMap>
#include <QString>
#include <QWidget>

class CPaintManagerUI;

// What every control offers, whatever widget stands behind it. Each control
// kind is a Qt widget that also derives from this class; widget() gives the
// widget. Setters may be called from worker threads: they are carried to the
// user-interface thread. Everything else belongs to the user-interface thread.
class CControlUI
{
public:
    virtual ~CControlUI() = default;

    virtual QWidget* widget() = 0;
    const QWidget* widget() const { return const_cast<CControlUI*>(this)->widget(); }

    QString GetName() const;
    void SetName(const QString& name);

    QString GetText() const { return textNow(); }
    void SetText(const QString& text);

    bool IsVisible() const;
    void SetVisible(bool visible = true);
    bool IsEnabled() const;
    void SetEnabled(bool enabled = true);
    void SetFocus();

    QString GetUserData() const { return m_userData; }
    void SetUserData(const QString& data) { m_userData = data; }
    quintptr GetTag() const { return m_tag; }
    void SetTag(quintptr tag) { m_tag = tag; }

    QString GetToolTip() const;
    void SetToolTip(const QString& tip);

    // The nearest enclosing control, or null.
    CControlUI* GetParent() const;
    // The window's paint manager, or null while the control is in no window.
    CPaintManagerUI* GetManager() const;

    QString GetBkImage() const { return m_style.value(QStringLiteral("bkimage")); }
    void SetBkImage(const QString& image) { SetAttribute(QStringLiteral("bkimage"), image); }
    void SetFixedWidth(int width);
    void SetFixedHeight(int height);
    // A type-scale step of the CJK font (0 the body size, higher is larger).
    void SetFont(int index) { SetAttribute(QStringLiteral("font"), QString::number(index)); }

    bool IsFloat() const { return m_float; }

    // Sets one attribute by name as a skin would: "pos" (left,top,right,bottom),
    // "float", "textcolor", "bkimage", "bkcolor", "font", "inset", "name",
    // "text", "tooltip", "visible", "enabled", "width", "height", "userdata",
    // and the kind-specific "group", "selectedimage", "itemshowhtml",
    // "vscrollbar". Unknown names are ignored.
    void SetAttribute(const QString& name, const QString& value);

    // Sends a notification of this control to its window.
    void notify(const QString& type, int index = -1);

protected:
    virtual QString textNow() const;
    virtual void setTextNow(const QString& text);
    // Kind-specific attributes; returns false for names it does not know.
    virtual bool applyAttribute(const QString& name, const QString& value);
    // Style rule for the checked state (options).
    void setCheckedImage(const QString& image);

private:
    void applyAttributeNow(const QString& name, const QString& value);
    void applyPos(const QString& value);
    void applyFloat(bool isFloat);
    void setStyleValue(const QString& key, const QString& value);
    void refreshStyleSheet();

    QString m_userData;
    quintptr m_tag = 0;
    bool m_float = false;
    QMap<QString, QString> m_style; // attribute name -> attribute value
    QString m_checkedImage;
};
