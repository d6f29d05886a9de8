#pragma once

#include "contact_entry.h"
#include "window_impl_base.h"

#include <QPointer>

class CEditUI;
class KVUI;

// The form that adds a contact to the book held by the service ("add", which
// stays open for further additions) or changes the one selected when the
// form opened ("edit"). The request runs in the background; the form stays
// alive until its answer is in, even when the user closed it meanwhile.
class addressBookDialog : public WindowImplBase
{
    Q_OBJECT

public:
    addressBookDialog(KVUI& owner, const QString& mode);

    QString GetWindowClassName() const override { return QStringLiteral("addressBookDialog"); }
    QString GetSkinFile() const override { return QStringLiteral("addressBookDialog.xml"); }
    void InitWindow() override;
    void Notify(Notification& msg) override;
    void OnFinalMessage() override;

    // The fields' first contents; in mode "edit" also the contact to change.
    void fillContact(const ContactEntry& contact);
    QString mode() const { return m_mode; }

private:
    void save();
    QString saveUrl(const ContactEntry& contact) const;
    void saveAnswered(const ContactEntry& contact, const QString& answer);
    void showAnswer(const QString& text);
    void swapMaxRestore(bool maximised);

    QPointer<KVUI> m_owner;
    QString m_mode;
    QString m_editId;
    bool m_saving = false;
    bool m_closed = false;
    CEditUI* m_name = nullptr;
    CEditUI* m_phone = nullptr;
    CControlUI* m_saveButton = nullptr;
};
