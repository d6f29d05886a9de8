#pragma once

#include "recharge_page.h"
#include "window_impl_base.h"

#include <QPointer>
#include <QString>

class CControlUI;
class CEditUI;
class CTabLayoutUI;
class CWebBrowserUI;
class KVUI;

// The account menu: the subscriber's number, balance and package, change of
// the bound number and of the password, recharge, and the service's pages in
// an embedded browser. Owned by the main window, one at a time.
class MainMeun : public WindowImplBase
{
    Q_OBJECT

public:
    static constexpr int kInfoTab = 0;
    static constexpr int kChangeMobileTab = 2;
    static constexpr int kChangePwdTab = 3;
    static constexpr int kRechargeTab = 4;
    static constexpr int kWebTab = 12;

    explicit MainMeun(KVUI& mainWindow);

    QString GetWindowClassName() const override { return QStringLiteral("MainMeun"); }
    QString GetSkinFile() const override { return QStringLiteral("mainMeun.xml"); }
    void InitWindow() override;
    void Notify(Notification& msg) override;
    void OnFinalMessage() override;

    // Builds the page of a skin file into the named container, telling the
    // user when it cannot.
    void addTabFromXml(const QString& skinFile, const QString& containerName);
    void doChangePhone();
    void doChangePwd();
    // Shows the page of a web option in the embedded browser.
    void openWebPage(const QString& optionName);
    void closeMenu();

private:
    void showAccount();
    void showPackage();
    bool addPage(const QString& skinFile, const QString& containerName);
    void notifyClick(const QString& name);
    void notifySelect(const QString& name);
    void toggleMaximized(bool maximize);
    void followAccountChanges();
    void enableChangeButtons(bool enabled);
    void refuse(const QString& text, CEditUI* field);

    QPointer<KVUI> m_mainWindow;
    CTabLayoutUI* m_tabs = nullptr;
    CControlUI* m_userText = nullptr;
    CWebBrowserUI* m_web = nullptr;
    CEditUI* m_oldPwd = nullptr;
    CEditUI* m_newPwd1 = nullptr;
    CEditUI* m_newPwd2 = nullptr;
    RechargePage m_recharge;
};

// Creates, centres and shows the account menu owned by the main window, on
// the page of the named option (the first page when there is no such
// option); null when its skin cannot be loaded.
MainMeun* openMainMeun(KVUI& mainWindow, const QString& optionName = QString());
