#include "control_ui.h"
#include "edit_ui.h"
#include "kvui.h"
#include "main_window_hooks.h"
#include "message_box.h"
#include "paint_manager_ui.h"
#include "sip_operations.h"
#include "sound.h"
#include "tray_icon.h"

#include <QHash>
#include <QSet>

namespace {

constexpr int kMaxNumberLength = 22;

// Clicks of the call panel whose operations are not built yet: until they
// are, they do nothing.
const QSet<QString> kCallClicksHandledLater = {
    QStringLiteral("CalledBtn"),
    QStringLiteral("reCallBtn"),
    QStringLiteral("hangupBtn"),
    QStringLiteral("answer_btn"),
};

// The key a dial-pad button types, or empty for other controls.
QString dialPadKey(const QString& name)
{
    static const QHash<QString, QString> keys = {
        {QStringLiteral("asterisk"), QStringLiteral("*")},
        {QStringLiteral("poundSign"), QStringLiteral("#")},
        {QStringLiteral("call_EditTextDel"), QStringLiteral("Del")},
    };
    const QString prefix = QStringLiteral("nuberBtn");
    if (name.size() == prefix.size() + 1 && name.startsWith(prefix) && name.back().isDigit())
        return name.right(1);
    return keys.value(name);
}

} // namespace

bool KVUI::notifyCallControl(Notification& msg)
{
    const QString name = msg.sender ? msg.sender->GetName() : QString();
    if (msg.type == QLatin1String("click")) {
        const QString key = dialPadKey(name);
        if (!key.isEmpty()) {
            setCallEditText(key);
            return true;
        }
        if (name == QLatin1String("changUserBtn")) {
            chacgeLogin();
            return true;
        }
        return kCallClicksHandledLater.contains(name);
    }
    // The call poll ("timer" of "calledTimer_Container") and the choice of a
    // call line among the option buttons of "callingListLayoutForOption" come
    // with the calls themselves; until then they do nothing.
    if (msg.type == QLatin1String("timer"))
        return name == QLatin1String("calledTimer_Container");
    if (msg.type == QLatin1String("selectchanged") && msg.sender) {
        CControlUI* parent = msg.sender->GetParent();
        return parent && parent->GetName() == QLatin1String("callingListLayoutForOption");
    }
    return false;
}

void KVUI::setCallEditText(const QString& key)
{
    if (!m_inputPhoneText) {
        messageBox(nullptr, QStringLiteral("系统错误，文本框不存在"), QStringLiteral("提示"),
                   MessageButtons::OkCancel);
        return;
    }
    const QString number = m_inputPhoneText->GetText();
    if (key == QLatin1String("Del")) {
        if (number.isEmpty())
            return;
        m_inputPhoneText->SetText(number.chopped(1));
    } else if (number.size() >= kMaxNumberLength) {
        showMessage(this, QStringLiteral("输入的号码不能大于22位数"));
        return;
    } else {
        m_inputPhoneText->SetText(number + key);
    }
    playSound(QStringLiteral("sound/sound.wav"));
}

// Calls come with the call panel; until then no call is placed.
void KVUI::doCall(const QString& mode)
{
    Q_UNUSED(mode);
}

void KVUI::chacgeLogin()
{
    if (!m_paintManager.GetOptionGroup(QStringLiteral("callingoption")).isEmpty()) {
        messageBox(nullptr, QStringLiteral("正在通话中，无法切换"));
        return;
    }
    // The login window comes first: when it cannot be made, this window stays
    // registered and in charge rather than leaving a process with no window.
    const auto& openLoginWindow = mainWindowHooks().openLoginWindow;
    if (!openLoginWindow || !openLoginWindow())
        return;
    linphoneUnregister();
    m_tray->remove();
    mainWindow = nullptr;
    Close();
}
