#pragma once

#include "paint_manager_ui.h"

#include <QPoint>
#include <QWidget>

class CControlUI;

// Base of every window: a frameless top-level widget whose content is built
// from a skin file. A window names its skin, looks its controls up in
// InitWindow and handles control notifications in Notify.
class WindowImplBase : public QWidget
{
    Q_OBJECT

public:
    WindowImplBase();

    virtual QString GetWindowClassName() const = 0;
    virtual QString GetSkinFolder() const { return QStringLiteral("Skins/"); }
    virtual QString GetSkinFile() const = 0;
    // Called once, after the control tree exists and before the window shows.
    virtual void InitWindow() {}
    virtual void Notify(Notification& msg);
    // A key that no control took; return true when handled.
    virtual bool OnKeyDown(QKeyEvent* event);
    // Whether Esc acts as the skin's close button. Windows whose close button
    // ends or hides the program say no.
    virtual bool ClosesOnEscape() const { return true; }
    // Called after the window was closed. The object itself stays alive.
    virtual void OnFinalMessage() {}

    // Builds the window from its skin. owner (may be null) keeps the window in
    // front of it. A width or height of 0 takes the skin's own size. The window
    // is not shown yet. False when the skin cannot be loaded.
    bool Create(QWidget* owner, const QString& title, int x, int y, int width, int height);
    void CenterWindow();
    void ShowWindow(bool show = true, bool activate = true);
    // Closes (hides) the window and the windows it owns, dismisses its open
    // message boxes, stops its timers and calls OnFinalMessage.
    void Close(int result = 0);
    void Minimize();
    // Maximize and Restore also swap the skin's "maxbtn" and "restorebtn", so
    // the caption always offers the other state.
    void Maximize();
    void Restore();
    // Moves the top-left corner without resizing or activating the window.
    void MoveWindow(int x, int y);
    // Shows, restores and activates the window (callable from any thread).
    void BringToFront();
    // Draws the user's attention without taking the focus.
    void FlashWindow();
    bool IsActive() const { return isActiveWindow(); }
    int GetCloseResult() const { return m_closeResult; }

    CPaintManagerUI& paintManager() { return m_paintManager; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Tab and Shift+Tab go through the controls in the order the window shows
    // them, round from the last to the first.
    bool focusNextPrevChild(bool next) override;

    CPaintManagerUI m_paintManager;

private:
    void showStateButtons(bool maximized);
    bool closeByEscape(const QKeyEvent* event);

    int m_captionHeight = 0;
    bool m_closing = false;
    int m_closeResult = 0;
    QPoint m_dragOffset;
    bool m_dragging = false;
};
