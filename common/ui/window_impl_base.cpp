/*
 * Base of the program's frameless windows. Create prepares the application and the skin folder,
 * builds the skin tree, sizes the window from it and then calls InitWindow. Escape and outside
 * close requests become a click notification from the skin's closebtn, Tab follows the layout
 * order, and the caption strip drags the window. Close sets a flag so that closeEvent really
 * closes, taking owned windows, dialogs and timers with it.
 */
#include "window_impl_base.h"

#include "control_ui.h"
#include "dialog_builder.h"
#include "skin_paths.h"
#include "tab_stops.h"
#include "ui_application.h"
#include "ui_thread.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// The skin root's "caption" property: the height of the strip that drags the
// window, as a number or as "left,top,right,bottom".
int captionHeight(const QWidget* root)
{
    // "30" gives 30 and "0,0,0,30" gives 30; a missing property gives an empty string and so 0,
    // which leaves no area for dragging.
    const QStringList parts = root->property("caption").toString().split(QLatin1Char(','));
    return parts.last().trimmed().toInt();
}

} // namespace

WindowImplBase::WindowImplBase() : m_paintManager(this)
{
    // Closing hides the window but keeps the object alive.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void WindowImplBase::Notify(Notification&) {}

bool WindowImplBase::OnKeyDown(QKeyEvent*)
{
    return false;
}

bool WindowImplBase::Create(QWidget* owner, const QString& title, int x, int y, int width,
                            int height)
{
    // The order matters: the skin folder must be set before the style sheet loads, because its
    // url() paths resolve against that folder; the sheet loads only once, so the first window's
    // folder is the one used.
    setupUiApplication();
    setSkinFolder(GetSkinFolder());
    loadSkinStyleSheet();
    // Qt::Window keeps the owner as parent yet makes this a top-level window without a system
    // frame.
    setParent(owner, Qt::Window | Qt::FramelessWindowHint);
    setObjectName(GetWindowClassName());
    setWindowTitle(title);

    CControlUI* root = CDialogBuilder().Create(GetSkinFile());
    if (!root)
        return false;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const QSize skinSize = root->widget()->size();
    layout->addWidget(root->widget());
    m_captionHeight = captionHeight(root->widget());
    // A width or height of zero or less falls back to the skin's own size.
    resize(width > 0 ? width : skinSize.width(), height > 0 ? height : skinSize.height());
    move(x, y);
    InitWindow();
    return true;
}

void WindowImplBase::CenterWindow()
{
    const QWidget* owner = parentWidget();
    // Centres on a visible owner, otherwise on the primary screen's work area.
    QRect area = owner && owner->isVisible()
                     ? owner->frameGeometry()
                     : QGuiApplication::primaryScreen()->availableGeometry();
    QRect frame = geometry();
    frame.moveCenter(area.center());
    move(frame.topLeft());
}

void WindowImplBase::ShowWindow(bool show, bool activate)
{
    if (!show) {
        hide();
        return;
    }
    setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    QWidget::show();
    if (activate)
        activateWindow();
}

void WindowImplBase::Close(int result)
{
    m_closeResult = result;
    // m_closing tells closeEvent that this is a real close and must not be redirected to the close
    // button; it is cleared once close returns.
    m_closing = true;
    QWidget::close();
    m_closing = false;
}

void WindowImplBase::Minimize()
{
    showMinimized();
}

void WindowImplBase::Maximize()
{
    showMaximized();
    showStateButtons(true);
}

void WindowImplBase::Restore()
{
    showNormal();
    showStateButtons(false);
}

// Skins lacking maxbtn or restorebtn are left alone.
void WindowImplBase::showStateButtons(bool maximized)
{
    if (CControlUI* maxButton = m_paintManager.FindControl(QStringLiteral("maxbtn")))
        maxButton->SetVisible(!maximized);
    if (CControlUI* restoreButton = m_paintManager.FindControl(QStringLiteral("restorebtn")))
        restoreButton->SetVisible(maximized);
}

void WindowImplBase::MoveWindow(int x, int y)
{
    move(x, y);
}

void WindowImplBase::BringToFront()
{
    // Queued onto the window's thread, so any thread may call it.
    runOnThreadOf(this, [this] {
        if (isMinimized())
            showNormal();
        else
            QWidget::show();
        raise();
        activateWindow();
    });
}

void WindowImplBase::FlashWindow()
{
    QApplication::alert(this);
}

void WindowImplBase::keyPressEvent(QKeyEvent* event)
{
    if (!closeByEscape(event) && !OnKeyDown(event))
        QWidget::keyPressEvent(event);
}

bool WindowImplBase::closeByEscape(const QKeyEvent* event)
{
    // Only a bare Escape, in a window that allows it, counts.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier ||
        !ClosesOnEscape()) {
        return false;
    }
    CControlUI* closeButton = m_paintManager.FindControl(QStringLiteral("closebtn"));
    // A missing or disabled close button lets the key reach the window as usual.
    if (!closeButton || !closeButton->IsEnabled())
        return false;
    m_paintManager.SendNotify(closeButton, QStringLiteral("click"));
    return true;
}

bool WindowImplBase::focusNextPrevChild(bool next)
{
    const QList<QWidget*> stops = tabStopsInLayoutOrder(this);
    if (stops.isEmpty())
        return QWidget::focusNextPrevChild(next);
    // The stop holding the focus: the focused widget, or the one it is the proxy of.
    QWidget* focused = focusWidget();
    while (focused && focused != this && !stops.contains(focused))
        focused = focused->parentWidget();
    const int count = static_cast<int>(stops.size());
    const int current = static_cast<int>(stops.indexOf(focused));
    const int step = next ? 1 : -1;
    // Wraps around: with 4 stops, Tab from 3 goes to 0 and Shift+Tab from 0 goes to 3; with no
    // stop focused, Tab starts at the first and Shift+Tab at the last.
    const int target = current < 0 ? (next ? 0 : count - 1) : (current + step + count) % count;
    stops.at(target)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// The caption strip drags the window: by the window manager where it can
// (X11, Wayland), otherwise by following the mouse.
void WindowImplBase::mousePressEvent(QMouseEvent* event)
{
    // With a 30-pixel caption, a left press at y 31 goes to the widget as usual.
    if (event->button() != Qt::LeftButton || event->position().y() >= m_captionHeight) {
        QWidget::mousePressEvent(event);
        return;
    }
    // m_dragging is set only when the window manager could not take over the move.
    m_dragging = !(windowHandle() && windowHandle()->startSystemMove());
    // The offset keeps the grabbed point under the pointer while the window moves.
    m_dragOffset = event->globalPosition().toPoint() - frameGeometry().topLeft();
    event->accept();
}

void WindowImplBase::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging && (event->buttons() & Qt::LeftButton))
        move(event->globalPosition().toPoint() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

void WindowImplBase::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

// Closing from outside (window manager, Alt+F4) acts as the skin's own close
// button, so each window keeps one closing rule; Close() really closes.
void WindowImplBase::closeEvent(QCloseEvent* event)
{
    CControlUI* closeButton = m_paintManager.FindControl(QStringLiteral("closebtn"));
    // Without a closebtn, or during Close(), the window really closes.
    if (!m_closing && closeButton) {
        event->ignore();
        m_paintManager.SendNotify(closeButton, QStringLiteral("click"));
        return;
    }
    // Windows this one owns go with it; an open message box counts as dismissed.
    for (auto* owned : findChildren<WindowImplBase*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (owned->isVisible())
            owned->Close();
    }
    for (auto* box : findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly))
        box->reject();
    m_paintManager.KillAllTimers();
    QWidget::closeEvent(event);
    OnFinalMessage();
}
