/*
 * Builds one record, m_delegate, from two sources and sends it as a configuration write. Typing
 * puts each edit's text straight into the record, while a picked contact replaces the record
 * whole. showMode then copies the record back into the edits and decides which part of the sheet
 * is visible. add() reads the record and not the widgets, so code that changes the record
 * elsewhere has to call showMode for the edits and the button to follow.
 */
#include "settings/AddDelegateSheet.h"

#include "base/L.h"
#include "delegates/ContactsPickerViewController.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "settings/ConfigWrite.h"
#include "settings/DelegateContactFields.h"
#include "settings/SecondaryLabel.h"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

AddDelegateSheet::AddDelegateSheet(QWidget *parent)
    : SettingsSheet(L::Settings::addDelegate(), QStringLiteral("addDelegateSheet"), parent)
{
    setMinimumWidth(480);
    QVBoxLayout *column = this->column();
    column->addWidget(new SecondaryLabel(L::Settings::searchContacts(), this));
    auto *fromContacts = new QPushButton(SymbolIcon::icon(QStringLiteral("person.crop.circle")),
                                         L::text(QStringLiteral("settings.selectFromContacts")), this);
    fromContacts->setObjectName(QStringLiteral("selectFromContacts"));
    m_manual = new QPushButton(SymbolIcon::icon(QStringLiteral("pencil")), L::Settings::enterManually(), this);
    m_manual->setObjectName(QStringLiteral("enterManually"));
    for (QPushButton *option : {fromContacts, m_manual}) {
        option->setStyleSheet(QStringLiteral("text-align: left; padding: 10px;"));
        column->addWidget(option);
    }

    // Typed by hand.
    m_manualForm = new QFrame(this);
    auto *manual = new QFormLayout(m_manualForm);
    manual->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // The helper ends with this constructor, while the four edits it made live on and are kept in
    // the members.
    const DelegateContactFields fields(manual);
    m_name = fields.name;
    m_email = fields.email;
    m_phone = fields.phone;
    m_organization = fields.organization;
    column->addWidget(m_manualForm);
    // textEdited fires for typing but not for setText, so showMode can fill the edits without
    // writing back into the record. The name alone also calls updateState, since it is the one
    // field that "Add" depends on.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString &t) { m_delegate.name = t; updateState(); });
    connect(m_email, &QLineEdit::textEdited, this, [this](const QString &t) { m_delegate.email = t; });
    connect(m_phone, &QLineEdit::textEdited, this, [this](const QString &t) { m_delegate.phone = t; });
    connect(m_organization, &QLineEdit::textEdited, this, [this](const QString &t) { m_delegate.organization = t; });

    // Picked from the address book.
    m_details = new QWidget(this);
    auto *detailsColumn = new QVBoxLayout(m_details);
    detailsColumn->setContentsMargins(0, 0, 0, 0);
    auto *detailsHeader = new QHBoxLayout;
    auto *detailsTitle = new QLabel(L::Settings::details(), m_details);
    QFont semibold = TextStyle::body();
    semibold.setWeight(QFont::DemiBold);
    detailsTitle->setFont(semibold);
    auto *edit = new QPushButton(L::Common::edit(), m_details);
    edit->setObjectName(QStringLiteral("editContact"));
    detailsHeader->addWidget(detailsTitle);
    detailsHeader->addStretch(1);
    detailsHeader->addWidget(edit);
    detailsColumn->addLayout(detailsHeader);
    auto *scroll = new QScrollArea(m_details);
    scroll->setWidgetResizable(true);
    auto *detailsContent = new QWidget(scroll);
    m_detailsForm = new QFormLayout(detailsContent);
    scroll->setWidget(detailsContent);
    scroll->setMinimumHeight(220);
    detailsColumn->addWidget(scroll);
    column->addWidget(m_details);
    // Drops the choice but leaves m_delegate as it is, so a cancelled picker still finds the
    // contact's values in the edits. showMode runs first to hide the details before the picker
    // opens.
    connect(edit, &QPushButton::clicked, this, [this] {
        m_selectedContact.reset();
        showMode();
        showContactsPicker();
    });

    addErrorLine(QStringLiteral("addDelegateError"));
    column->addStretch(1);
    m_add = addButtons(QStringLiteral("cancelDelegate"), L::Common::add(), QStringLiteral("addDelegateButton"));
    connect(m_add, &QPushButton::clicked, this, &AddDelegateSheet::add);
    connect(fromContacts, &QPushButton::clicked, this, &AddDelegateSheet::showContactsPicker);
    connect(m_manual, &QPushButton::clicked, this, &AddDelegateSheet::enterManually);
    // Has to come last: showMode uses the edits, the details form, the error label and m_add, so
    // all of them must exist by now.
    showMode();
}

DelegateItem AddDelegateSheet::fromContact(const ContactData &contact)
{
    DelegateItem item;
    item.personId = contact.id;
    item.contactId = contact.id;
    item.name = contact.fullName();
    // value(0) gives an empty string when the list is empty, so a contact without an e-mail or
    // phone needs no check. The full lists are kept beside the first entry because showDetails
    // prints all of them.
    item.email = contact.emailAddresses.value(0);
    item.emailAddresses = contact.emailAddresses;
    item.phone = contact.phoneNumbers.value(0);
    item.phoneNumbers = contact.phoneNumbers;
    item.organization = contact.organizationName;
    item.jobTitle = contact.jobTitle.value_or(QString());
    item.addresses = contact.addresses;
    // The contact has a date only, so it is stored as midnight local time; without one,
    // item.birthday keeps its default.
    if (contact.birthday)
        item.birthday = QDateTime(*contact.birthday, QTime(0, 0));
    item.socialProfiles = contact.socialProfiles;
    item.notes = contact.notes.value_or(QString());
    return item;
}

// "Garden Team" becomes "garden-team". Each space gives one hyphen, so two in a row give two, and
// other characters pass through after lower-casing. The caller's name is not changed, as toLower
// returns a new string.
QString AddDelegateSheet::idFromName(const QString &name)
{
    QString id = name.toLower();
    return id.replace(u' ', u'-');
}

void AddDelegateSheet::showContactsPicker()
{
    // m_picker doubles as the "picker is open" flag: while it is set, further calls do nothing,
    // and once dismiss has cleared it the next call builds a new picker.
    if (m_picker)
        return;
    // The picker never closes itself, and closing it asks it to cancel: the
    // sheet hides and drops it.
    const auto dismiss = [this] {
        if (!m_picker)
            return;
        ContactsPickerViewController *picker = m_picker;
        // Cleared before hide(), so that a cancel set off by the hiding enters dismiss again,
        // finds null and returns at once.
        m_picker = nullptr;
        picker->hide();
        // This runs inside one of the picker's own callbacks, so deleting it directly would
        // destroy an object whose code is still on the stack.
        picker->deleteLater();
    };
    m_picker = new ContactsPickerViewController(
        [this, dismiss](const ContactData &contact) {
            chooseContact(contact);
            dismiss();
        },
        dismiss, this);
    m_picker->open();
}

void AddDelegateSheet::chooseContact(const ContactData &contact)
{
    // The whole record is replaced, including anything typed by hand before.
    m_delegate = fromContact(contact);
    m_selectedContact = contact;
    showMode();
}

void AddDelegateSheet::enterManually()
{
    m_showManualEntry = true;
    showMode();
}

// Derives what is visible from two values. With no contact and m_showManualEntry false, both the
// details and the form are hidden; enterManually shows the form and hides its button; a chosen
// contact shows the details and hides the form even if manual entry was on.
void AddDelegateSheet::showMode()
{
    m_manual->setVisible(!m_showManualEntry);
    m_details->setVisible(m_selectedContact.has_value());
    m_manualForm->setVisible(!m_selectedContact && m_showManualEntry);
    // The form shows the record being built (a contact's values after
    // "Edit" and a cancelled picker).
    m_name->setText(m_delegate.name);
    m_email->setText(m_delegate.email);
    m_phone->setText(m_delegate.phone);
    m_organization->setText(m_delegate.organization);
    if (m_selectedContact)
        showDetails();
    // An earlier refusal no longer fits once the mode or the record has changed.
    errorLabel()->hide();
    updateState();
    adjustSize();
}

void AddDelegateSheet::showDetails()
{
    // addRow only appends, so the rows of the previous contact have to go first; removeRow deletes
    // their widgets too.
    while (m_detailsForm->rowCount() > 0)
        m_detailsForm->removeRow(0);
    const auto row = [this](const QString &label, const QStringList &lines) {
        if (lines.isEmpty())
            return;
        auto *text = new QLabel(lines.join(u'\n'));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setWordWrap(true);
        m_detailsForm->addRow(label, text);
    };
    row(L::Common::name(), {m_delegate.name});
    row(L::Settings::phone(), m_delegate.phoneNumbers);
    row(L::Common::email(), m_delegate.emailAddresses);
    // These single values are tested here because row() skips empty lists only, and a list holding
    // one empty string is not empty. The name has no such test, so its row is present for every
    // contact.
    if (!m_delegate.organization.isEmpty())
        row(L::Settings::organization(), {m_delegate.organization});
    if (!m_delegate.jobTitle.isEmpty())
        row(L::text(QStringLiteral("settings.jobTitle")), {m_delegate.jobTitle});
    row(L::text(QStringLiteral("settings.address")), m_delegate.addresses);
}

void AddDelegateSheet::updateState()
{
    m_add->setEnabled(!isBusy() && !m_delegate.name.trimmed().isEmpty());
}

void AddDelegateSheet::add()
{
    // Repeats the condition of updateState, because add() is public and can be called without
    // going through the button.
    if (isBusy() || m_delegate.name.trimmed().isEmpty())
        return;
    // A contact brings its own id, so the name is used only when there is none. The id is not
    // among the parameters sent; it serves as the fallback when the reply is read.
    if (m_delegate.personId.isEmpty())
        m_delegate.personId = idFromName(m_delegate.name);
    QJsonObject params{{QStringLiteral("action"), QStringLiteral("add")},
                       {QStringLiteral("name"), m_delegate.name},
                       {QStringLiteral("email"), m_delegate.email},
                       {QStringLiteral("phone"), m_delegate.phone},
                       {QStringLiteral("organization"), m_delegate.organization}};
    // Left out altogether, rather than sent empty, when the record has no contact id.
    if (m_delegate.contactId)
        params.insert(QStringLiteral("contact_id"), *m_delegate.contactId);
    // params is captured by value, so the sending function does not depend on a local variable of
    // add().
    sendConfigWrite([params] { return ConfigWrite::send(QStringLiteral("delegates"), params); },
                    [this](const ConfigWrite &result) {
                        if (!result.ok) {
                            Q_EMIT addFailed(result.message());
                            return;
                        }
                        DelegateItem added = m_delegate;
                        // The id in the reply wins; if it is missing or not a string, the one set
                        // before sending stays.
                        added.personId = result.data.value(QStringLiteral("id")).toString(added.personId);
                        // this-> is needed because the local variable hides the signal of the same
                        // name.
                        Q_EMIT this->added(added);
                        accept();
                    });
}

#include "moc_AddDelegateSheet.cpp"
