#pragma once

#include "delegates/ContactData.h"
#include "settings/DelegateItem.h"
#include "settings/SettingsSheet.h"

#include <optional>

class ContactsPickerViewController;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// The sheet that adds a person: picked from the address book (its details
// shown) or typed by hand (name, e-mail, phone, organisation). "Add" stays
// off while the name is blank. The id is the contact's, else the name
// lower-cased with hyphens for spaces. halvornd's refusal (a person with
// that id already there) stays in the sheet with the input; on success the
// sheet hands the person over and closes.
class AddDelegateSheet : public SettingsSheet
{
    Q_OBJECT
public:
    explicit AddDelegateSheet(QWidget *parent = nullptr);

    // The record of a contact picked from the address book.
    static DelegateItem fromContact(const ContactData &contact);
    // The id a person without one gets: lower-cased, spaces as "-".
    static QString idFromName(const QString &name);

    const DelegateItem &delegate() const { return m_delegate; }
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *emailField() const { return m_email; }
    QLineEdit *phoneField() const { return m_phone; }
    QLineEdit *organizationField() const { return m_organization; }
    QPushButton *addButton() const { return m_add; }
    QPushButton *manualButton() const { return m_manual; }
    ContactsPickerViewController *contactsPicker() const { return m_picker; }

    void showContactsPicker();
    void chooseContact(const ContactData &contact);
    void enterManually();
    void add();

Q_SIGNALS:
    void added(const DelegateItem &delegate);
    void addFailed(const QString &message);

protected:
    void updateState() override;

private:
    void showMode();
    void showDetails();

    DelegateItem m_delegate;
    std::optional<ContactData> m_selectedContact;
    bool m_showManualEntry = false;
    ContactsPickerViewController *m_picker = nullptr;
    QPushButton *m_manual = nullptr;
    QWidget *m_manualForm = nullptr;
    QWidget *m_details = nullptr;
    QFormLayout *m_detailsForm = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_organization = nullptr;
    QPushButton *m_add = nullptr;
};
