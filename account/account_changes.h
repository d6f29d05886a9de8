#pragma once

#include <QObject>
#include <QString>
#include <functional>

class KVUI;

// The changes of bound number and of password that the account menu asks
// the service for. They belong to the main window, not to the menu: the
// service makes a change it accepted whether or not the menu is still open,
// so the account, "config.conf" and the SIP registration follow every answer.
// One change is out at a time.
class AccountChanges : public QObject
{
    Q_OBJECT

public:
    // The main window's own, made on first use.
    static AccountChanges& of(KVUI& mainWindow);

    bool isPending() const { return m_pending; }
    // Both do nothing while a change is out; the menu checked what was typed.
    void changePhone(const QString& newPhone);
    void changePassword(const QString& oldPassword, const QString& newPassword);

signals:
    void pendingChanged(bool pending);
    // A change was made and reported: a menu showing the old account closes.
    void accountChanged();

private:
    explicit AccountChanges(KVUI& mainWindow);
    void send(const QString& url, std::function<void(const QString& answer)> answered);
    void phoneAnswered(const QString& newPhone, const QString& answer);
    void passwordAnswered(const QString& newPassword, const QString& answer);
    // Registers the account for SIP again with the current number and password.
    void registerAgain();
    void finish(const QString& report, bool changed);

    KVUI& m_mainWindow;
    bool m_pending = false;
};
