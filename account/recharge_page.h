#pragma once

#include <QPointer>
#include <QString>

class CEditUI;
class COptionUI;
class CControlUI;
class KVUI;
class WindowImplBase;

// The recharge page of the account menu: what is bought (balance or a
// monthly package), how it is paid (a prepaid card sent to the card service,
// or a web payment finished in the desktop browser), and the checks of card
// number and password.
class RechargePage
{
public:
    RechargePage(WindowImplBase& menu, QPointer<KVUI> mainWindow);

    // Looks the page's controls up once its skin was added to the menu.
    void lookUpControls();
    // A selection of one of the page's options; other names are ignored.
    void select(const QString& optionName);
    // The amount field took the focus: its placeholder text goes.
    void clearAmountPlaceholder();
    void doRecharge();

private:
    void chooseKindOfPurchase(bool monthlyPackage);
    void chooseCard(bool kelvoxCard);
    void chooseWebPayment();
    void readPaymentChoice();
    // The goods type and amount, or false after telling the user what is missing.
    bool readPurchase(QString& goodsType, QString& money);
    bool checkCard(const QString& goodsType, const QString& cardNo, const QString& cardPwd);
    void openPayCentre(const QString& goodsType, const QString& money);
    void sendCard(const QString& goodsType, const QString& money, const QString& cardNo,
                  const QString& cardPwd);
    void setEnabled(const char* name, bool enabled);

    WindowImplBase& m_menu;
    QPointer<KVUI> m_mainWindow;
    QString m_cardType;      // "29", "36" or "98": user data of the chosen card
    QString m_payMethod;     // "car" for a card, else the web payment's name
    QString m_packageAmount; // "30", "50", "100" or "300" once chosen
    COptionUI* m_forAccount = nullptr;
    COptionUI* m_forMonth = nullptr;
    CEditUI* m_amount = nullptr;
    CEditUI* m_cardNum = nullptr;
    CEditUI* m_cardPwd = nullptr;
    CControlUI* m_submit = nullptr;
};
