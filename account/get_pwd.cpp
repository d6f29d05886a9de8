/*
 * Runs the password-recovery window: sets its title, handles the caption buttons and frees itself
 * once closed.
 */
#include "get_pwd.h"

#include "control_ui.h"

void getPwd::InitWindow()
{
    if (CControlUI* title = m_paintManager.FindControl(QStringLiteral("mainTitle")))
        title->SetText(QStringLiteral("找回密码"));
}

void getPwd::Notify(Notification& msg)
{
    // Only clicks count, and a click with no sender is ignored.
    if (msg.type != QLatin1String("click") || !msg.sender)
        return;
    const QString name = msg.sender->GetName();
    if (name == QLatin1String("closebtn"))
        Close(1);
    else if (name == QLatin1String("minbtn"))
        Minimize();
    else if (name == QLatin1String("maxbtn"))
        Maximize();
    else if (name == QLatin1String("restorebtn"))
        Restore();
}

// Each click on "忘记密码" opens a new window: a closed one is not kept.
void getPwd::OnFinalMessage()
{
    deleteLater();
}

getPwd* openGetPwdWindow()
{
    auto* window = new getPwd;
    // A failed Create leaves no window to free the object later, so it is deleted here and null is
    // returned.
    if (!window->Create(nullptr, QStringLiteral("找回密码"), 0, 0, 300, 150)) {
        delete window;
        return nullptr;
    }
    window->CenterWindow();
    window->ShowWindow();
    return window;
}
