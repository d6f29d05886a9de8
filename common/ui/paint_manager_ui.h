#pragma once

#include "notification.h"

#include <QList>
#include <QString>
#include <functional>

class COptionUI;
class CControlUI;
class QApplication;
class QWidget;
class WindowImplBase;

// The per-window service that finds controls by name, runs control timers,
// knows option groups and delivers notifications to the window's Notify.
class CPaintManagerUI
{
public:
    using Observer = std::function<void(const Notification&)>;

    explicit CPaintManagerUI(WindowImplBase* window);

    // Creates the application (once, at program start) with Chinese fonts and
    // the Chinese texts of Qt's standard buttons.
    static QApplication* SetInstance(int& argc, char** argv);
    // Runs the event loop until postQuitMessage; returns its exit code.
    static int MessageLoop();

    // The control with this name anywhere in the window; null when absent.
    CControlUI* FindControl(const QString& name) const;
    template <typename Control> Control* FindControl(const QString& name) const
    {
        return dynamic_cast<Control*>(FindControl(name));
    }
    // The control with this name below parent; null when absent.
    CControlUI* FindSubControlByName(CControlUI* parent, const QString& name) const;

    // The control then receives a "timer" notification carrying id every
    // period; setting an id again restarts it with the new period.
    void SetTimer(CControlUI* control, int id, int periodMs);
    void KillTimer(CControlUI* control, int id);
    void KillTimer(CControlUI* control); // all timers of the control
    void KillAllTimers();

    // The options of the window that share this group name, in window order.
    QList<COptionUI*> GetOptionGroup(const QString& group) const;

    void SendNotify(CControlUI* sender, const QString& type, int timerId = 0, int index = -1);
    // Sees every notification after the window did (the tests' eyes).
    void addObserver(Observer observer) { m_observers.append(std::move(observer)); }

    WindowImplBase* window() const { return m_window; }

private:
    WindowImplBase* m_window;
    QList<Observer> m_observers;
};

// Ends the event loop with this exit code (callable from any thread).
void postQuitMessage(int exitCode = 0);
