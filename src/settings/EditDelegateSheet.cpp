/*
 * Builds a sheet for changing a delegate's contact fields and linked mail folders, and sends what
 * changed to halvornd. The constructor fills the fields from the given record, and the folder
 * links follow later from a background read. A contact search can overwrite the fields, while
 * linking and unlinking are noted in two lists of user choices, kept apart from the list that is
 * displayed. Saving compares the fields with m_delegate, the baseline, and applies the folder
 * choices to a fresh copy of the stored links. When another writer changed the same contact field,
 * the sheet stays open and the user either reloads that record as the new baseline or saves again
 * to overwrite it.
 */
#include "settings/EditDelegateSheet.h"

#include "base/L.h"
#include "data/DelegateStore.h"
#include "data/InfoLog.h"
#include "data/inboxsources/InboxSourcesStore.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/sections/IMAPFolderPicker.h"
#include "platform/Dispatch.h"
#include "settings/ConfigData.h"
#include "settings/ConfigWrite.h"
#include "settings/DelegateContactFields.h"
#include "settings/HalvornConfig.h"
#include "settings/SecondaryLabel.h"
#include "settings/SettingsRowDelegate.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

namespace {
void editDelegateLog(const QString &line)
{
    InfoLog::log(QStringLiteral("[EditDelegate] ") + line);
}

// The person as halvornd's configuration holds them now; none when it cannot
// be read or they are gone. Blocks.
std::optional<DelegateItem> currentRecord(const QString &personId)
{
    const auto data = HalvornConfig::get();
    if (!data)
        return std::nullopt;
    // The match is by id because the name is itself one of the fields that may have been changed
    // elsewhere.
    for (const DelegateItem &item : ConfigData::fromJson(*data).delegates) {
        if (item.personId == personId)
            return item;
    }
    return std::nullopt;
}

// The labels of the contact fields the user changed from `loaded` that were
// changed elsewhere too (`current`), each to another value.
QStringList contactConflicts(const DelegateItem &loaded, const DelegateItem &current, const DelegateItem &mine)
{
    QStringList clashes;
    const auto check = [&clashes](const QString &label, const QString &was, const QString &theirs, const QString &ours) {
        // All three tests are needed. With a loaded phone of "1", a current "2" and a typed "3"
        // this is a clash. A typed "1" means the user left the field alone, and a typed "2" means
        // both sides agree. The last case also lets a save be repeated after its contact write
        // went through but its folder write failed.
        if (ours != was && theirs != was && theirs != ours)
            clashes.append(label);
    };
    check(L::Common::name(), loaded.name, current.name, mine.name);
    check(L::Common::email(), loaded.email, current.email, mine.email);
    check(L::Settings::phone(), loaded.phone, current.phone, mine.phone);
    check(L::Settings::organization(), loaded.organization, current.organization, mine.organization);
    return clashes;
}
} // namespace

EditDelegateSheet::EditDelegateSheet(const DelegateItem &delegate, QWidget *parent)
    : SettingsSheet(L::Settings::editDelegateTitle(delegate.name), QStringLiteral("editDelegateSheet"), parent)
    , m_delegate(delegate)
    , m_folders(foldersOfSources())
{
    resize(480, 600);
    QVBoxLayout *column = this->column();

    auto *search = new QVBoxLayout;
    search->setSpacing(8);
    search->addWidget(new SecondaryLabel(L::Settings::updateFromContacts(), this));
    auto *searchRow = new QHBoxLayout;
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("contactSearch"));
    m_search->setPlaceholderText(L::Settings::searchContactsPlaceholder());
    m_search->setAccessibleName(L::Settings::searchContactsPlaceholder());
    m_searchButton = new QPushButton(SymbolIcon::icon(QStringLiteral("magnifyingglass")), QString(), this);
    m_searchButton->setObjectName(QStringLiteral("contactSearchButton"));
    m_searchButton->setAccessibleName(L::Settings::searchContacts());
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_searchButton);
    search->addLayout(searchRow);
    auto *resultsRow = new QHBoxLayout;
    m_resultList = new QListWidget(this);
    m_resultList->setObjectName(QStringLiteral("contactResults"));
    m_resultList->setFixedHeight(100);
    m_use = new QPushButton(L::Settings::use(), this);
    m_use->setObjectName(QStringLiteral("useContact"));
    resultsRow->addWidget(m_resultList, 1);
    resultsRow->addWidget(m_use, 0, Qt::AlignTop);
    search->addLayout(resultsRow);
    column->addLayout(search);

    auto *form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    column->addLayout(form);
    // The helper object lives only as long as the constructor, so the line edits it made are
    // copied into members for the other methods.
    const DelegateContactFields fields(form);
    m_name = fields.name;
    m_email = fields.email;
    m_phone = fields.phone;
    m_organization = fields.organization;
    // The fields are filled before their textChanged signals are connected, so this does not run
    // the handler below; updateState() is called once at the end instead.
    m_name->setText(delegate.name);
    m_email->setText(delegate.email);
    m_phone->setText(delegate.phone);
    m_organization->setText(delegate.organization);

    auto *folders = new QGroupBox(L::Settings::linkedEmailFolders(), this);
    auto *foldersColumn = new QVBoxLayout(folders);
    m_noFolders = new SecondaryLabel(L::Settings::noEmailFoldersLinked(), folders);
    m_noFolders->setFont(TextStyle::caption());
    foldersColumn->addWidget(m_noFolders);
    m_folderList = new QListWidget(folders);
    m_folderList->setObjectName(QStringLiteral("linkedFolders"));
    m_folderList->setSelectionMode(QAbstractItemView::NoSelection);
    // A view does not take ownership of its item delegate, so the list is passed as the parent to
    // have it deleted along with the list.
    auto *rows = new SettingsRowDelegate(SettingsRowDelegate::Layout::Stacked, m_folderList);
    m_folderList->setItemDelegate(rows);
    foldersColumn->addWidget(m_folderList);
    auto *link = new QPushButton(SymbolIcon::icon(QStringLiteral("plus.circle")), L::Delegates::linkEmailFolder(), folders);
    link->setObjectName(QStringLiteral("linkEmailFolder"));
    foldersColumn->addWidget(link, 0, Qt::AlignLeft);
    column->addWidget(folders);
    column->addStretch(1);

    addErrorLine(QStringLiteral("editDelegateError"));
    m_reload = new QPushButton(L::text(QStringLiteral("common.reload")), this);
    m_reload->setObjectName(QStringLiteral("reloadDelegate"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then press
    // this one and replace what the user typed.
    m_reload->setAutoDefault(false);
    m_reload->hide();
    column->addWidget(m_reload, 0, Qt::AlignLeft);
    connect(m_reload, &QPushButton::clicked, this, &EditDelegateSheet::reload);
    m_save = addButtons(QStringLiteral("cancelEditDelegate"), L::Common::save(), QStringLiteral("saveDelegate"));
    for (QLineEdit *edit : fields.all())
        connect(edit, &QLineEdit::textChanged, this, [this] {
            // An edit hides the message of the last refused save, but the Reload button stays, so
            // the other record can still be fetched after typing.
            errorLabel()->hide();
            updateState();
        });
    connect(m_save, &QPushButton::clicked, this, &EditDelegateSheet::save);
    connect(m_search, &QLineEdit::returnPressed, this, &EditDelegateSheet::searchContacts);
    connect(m_search, &QLineEdit::textChanged, this, &EditDelegateSheet::updateState);
    connect(m_searchButton, &QPushButton::clicked, this, &EditDelegateSheet::searchContacts);
    // currentRow() is -1 when no row is current, which useResult() ignores.
    connect(m_use, &QPushButton::clicked, this, [this] { useResult(m_resultList->currentRow()); });
    connect(m_resultList, &QListWidget::itemDoubleClicked, this, [this] { useResult(m_resultList->currentRow()); });
    // The name of the clicked button is ignored because showFolders() gives each row just one
    // button, the one that unlinks.
    connect(rows, &SettingsRowDelegate::buttonClicked, this, [this](const QModelIndex &index, const QString &) {
        unlinkFolder(index.data(SettingsRowDelegate::KeyRole).toString());
    });
    connect(link, &QPushButton::clicked, this, [this] {
        auto *picker = new IMAPFolderPicker([this](const IMAPLinkedFolder &folder) { linkFolder(folder.id()); }, this);
        // open() returns at once and each click makes a new picker, so the picker has to delete
        // itself on closing or they would pile up under the sheet.
        picker->setAttribute(Qt::WA_DeleteOnClose);
        picker->open();
    });
    showResults();
    showFolders();
    updateState();
    // The read finishes after the constructor has returned, so the sheet first appears with no
    // folder rows and the "none linked" label in their place.
    loadLinkedFolders();
}

// Turns the configured email sources into folder records, which supply the names and account lines
// for the linked ids. The constructor calls it once, so a source added while the sheet is open is
// not picked up.
QList<IMAPLinkedFolder> EditDelegateSheet::foldersOfSources()
{
    editDelegateLog(QStringLiteral("loadIMAPFolders called - using InboxSourcesStore"));
    QList<IMAPLinkedFolder> folders;
    int count = 0;
    for (const InboxSource &source : InboxSourcesStore::shared().sources()) {
        if (source.type != InboxSource::SourceType::email)
            continue;
        // Counted before the check for missing fields, so the number logged at the end can be
        // larger than the size of the returned list.
        ++count;
        // The three optionals are dereferenced below, so a source that lacks one of them has to be
        // skipped here.
        if (!source.imapServer || !source.imapUsername || !source.imapMailbox) {
            editDelegateLog(QStringLiteral("Skipping source ") + source.name + QStringLiteral(" - missing IMAP fields"));
            continue;
        }
        qint64 port = source.imapPort.value_or(993);
        // A stored port of 0 stands for "not set" and is replaced by the usual IMAP port: 143 when
        // SSL is switched off, 993 when it is on or not specified.
        if (port == 0) {
            port = source.imapUseSSL.value_or(true) ? 993 : 143;
            editDelegateLog(QStringLiteral("Source %1 had port 0, using default %2").arg(source.name).arg(port));
        }
        IMAPLinkedFolder folder;
        folder.account.server = *source.imapServer;
        folder.account.port = port;
        folder.account.username = *source.imapUsername;
        folder.account.useSSL = source.imapUseSSL.value_or(true);
        folder.account.name = source.accountName;
        folder.account.keychainServer = source.imapKeychainServer;
        folder.mailbox.name = *source.imapMailbox;
        folders.append(folder);
    }
    editDelegateLog(QStringLiteral("Found %1 configured email sources").arg(count));
    return folders;
}

void EditDelegateSheet::loadLinkedFolders()
{
    // The id is copied here so that the background part does not have to touch the sheet, which
    // may be closed and destroyed meanwhile.
    const QString personId = m_delegate.personId;
    editDelegateLog(QStringLiteral("loadLinkedFolders for personId: ") + personId);
    // The pointer becomes null when the sheet is destroyed. It is tested and dereferenced only in
    // the part that runs on the main thread, where widgets live.
    QPointer<EditDelegateSheet> self(this);
    runInBackground([self, personId] {
        // The store reads halvornd on first use: not on the GUI thread.
        // Only a list read now counts: a cached copy may be stale.
        const bool read = DelegateStore::shared().loadFromDaemon();
        const std::optional<Delegate> stored =
            read ? DelegateStore::shared().getDelegate(personId) : std::nullopt;
        runOnMain(self, [self, stored] {
            if (!self)
                return;
            if (stored) {
                // The stored ids are merged in rather than assigned, so a folder the user linked
                // while the read was still running stays in the list, and the check keeps it from
                // appearing twice.
                for (const QString &id : stored->imapFolderIds)
                    if (!self->m_linkedFolderIds.contains(id))
                        self->m_linkedFolderIds.append(id);
                editDelegateLog(QStringLiteral("Found %1 linked folders").arg(stored->imapFolderIds.size()));
            } else {
                editDelegateLog(QStringLiteral("No delegate found in store"));
            }
            // True only when the read succeeded and the person was found in it. The signal below
            // is emitted in either case, so it means the attempt is over, not that it worked.
            self->m_foldersLoaded = stored.has_value();
            self->showFolders();
            Q_EMIT self->foldersRead();
        });
    });
}

void EditDelegateSheet::showFolders()
{
    m_folderList->clear();
    // Walks the known sources, not the linked ids, so rows keep the order of the sources. A linked
    // id without a matching source gets no row but stays in m_linkedFolderIds.
    for (const IMAPLinkedFolder &folder : m_folders) {
        if (!m_linkedFolderIds.contains(folder.id()))
            continue;
        auto *item = new QListWidgetItem(folder.mailbox.name, m_folderList);
        item->setData(SettingsRowDelegate::SymbolRole, QStringLiteral("envelope"));
        item->setData(SettingsRowDelegate::SubtitleRole, folder.account.displayName());
        item->setData(SettingsRowDelegate::ButtonsRole, QStringList{QStringLiteral("minus.circle")});
        // The id travels with the row because the unlink handler gets just a model index and reads
        // the id back from this role.
        item->setData(SettingsRowDelegate::KeyRole, folder.id());
    }
    // The list grows with its rows up to three and scrolls beyond that: with rows 20 pixels high,
    // two folders give 44 and five give 64. With no rows the height does not matter, as the list
    // is hidden next.
    m_folderList->setFixedHeight(std::min(m_folderList->count(), 3) * m_folderList->sizeHintForRow(0) + 4);
    m_folderList->setVisible(m_folderList->count() > 0);
    m_noFolders->setVisible(m_folderList->count() == 0);
}

// Updates the displayed ids and the user's choices together. An id is in at most one of
// m_linkedByUser and m_unlinkedByUser, so the last action wins: unlinking a folder and linking it
// again leaves it only among the linked ones.
void EditDelegateSheet::linkFolder(const QString &folderId)
{
    if (!m_linkedFolderIds.contains(folderId))
        m_linkedFolderIds.append(folderId);
    m_unlinkedByUser.removeAll(folderId);
    if (!m_linkedByUser.contains(folderId))
        m_linkedByUser.append(folderId);
    showFolders();
}

// The mirror of linkFolder(). The id is noted even if the stored links have not arrived yet, since
// save() works from this note and not from the displayed list.
void EditDelegateSheet::unlinkFolder(const QString &folderId)
{
    m_linkedFolderIds.removeAll(folderId);
    m_linkedByUser.removeAll(folderId);
    if (!m_unlinkedByUser.contains(folderId))
        m_unlinkedByUser.append(folderId);
    showFolders();
}

// Applies the user's choices to a list of stored ids and leaves the other entries and their order
// alone. Stored [a, b] with c linked and a unlinked gives [b, c]. An id that is already stored is
// not added again, and unlinking one that is not there changes nothing.
QStringList EditDelegateSheet::foldersAfterUserChanges(QStringList stored, const QStringList &linked,
                                                       const QStringList &unlinked)
{
    for (const QString &id : unlinked)
        stored.removeAll(id);
    for (const QString &id : linked) {
        if (!stored.contains(id))
            stored.append(id);
    }
    return stored;
}

void EditDelegateSheet::searchContacts()
{
    const QString query = m_search->text();
    // An empty query returns without a search, so searchFinished is not emitted for it.
    if (query.isEmpty())
        return;
    QPointer<EditDelegateSheet> self(this);
    runInBackground([self, query] {
        const auto results = HalvornConfig::searchContacts(query);
        runOnMain(self, [self, results] {
            if (!self)
                return;
            // A failed search keeps the earlier results.
            if (results)
                self->m_results = *results;
            self->showResults();
            Q_EMIT self->searchFinished();
        });
    });
}

void EditDelegateSheet::showResults()
{
    // Row n of the list must stand for entry n of m_results, because useResult() uses the row as
    // an index. Whoever changes m_results has to call this again.
    m_resultList->clear();
    for (const ContactResult &result : m_results)
        new QListWidgetItem(result.fullName, m_resultList);
    // Making the first row current lets the Use button work without a click in the list.
    if (!m_results.isEmpty())
        m_resultList->setCurrentRow(0);
    m_resultList->setVisible(!m_results.isEmpty());
    m_use->setVisible(!m_results.isEmpty());
}

void EditDelegateSheet::useResult(int row)
{
    if (row < 0 || row >= m_results.size())
        return;
    const ContactResult result = m_results.at(row);
    // The name is always replaced, but an email, phone or organization the contact lacks leaves
    // the field as it was. Only the fields change here; m_delegate keeps the old values, so save()
    // sees the differences.
    m_name->setText(result.fullName);
    if (result.primaryEmail)
        m_email->setText(*result.primaryEmail);
    if (result.primaryPhone)
        m_phone->setText(*result.primaryPhone);
    if (result.organization)
        m_organization->setText(*result.organization);
    // Emptying the results hides the list and the Use button until the next search.
    m_results.clear();
    showResults();
}

void EditDelegateSheet::reload()
{
    // m_current is set only when a save finds a clash, so without one there is nothing to reload.
    if (isBusy() || !m_current)
        return;
    // The permission to overwrite was given for the values now being dropped, so later edits have
    // to be checked again.
    m_overwriteAllowed = false;
    m_reload->hide();
    errorLabel()->hide();
    // Takes the record and empties m_current in one step, so a second call does nothing until
    // another clash.
    const DelegateItem current = *std::exchange(m_current, std::nullopt);
    // The baseline moves along with the fields. If only the fields were set, save() would take the
    // other writer's values for edits by the user and send them back. Folder choices are not
    // touched.
    m_delegate.name = current.name;
    m_delegate.email = current.email;
    m_delegate.phone = current.phone;
    m_delegate.organization = current.organization;
    m_name->setText(current.name);
    m_email->setText(current.email);
    m_phone->setText(current.phone);
    m_organization->setText(current.organization);
}

void EditDelegateSheet::updateState()
{
    m_searchButton->setEnabled(!m_search->text().isEmpty());
    if (!m_save)
        return; // still being built
    m_save->setEnabled(!isBusy() && !m_name->text().trimmed().isEmpty());
}

void EditDelegateSheet::save()
{
    // Repeats the condition that enables the Save button, so that a call arriving by another route
    // is held to it too.
    if (isBusy() || m_name->text().trimmed().isEmpty())
        return;
    // Starts from the loaded record so that whatever the four fields do not cover is carried over
    // into the record that saved() hands out.
    DelegateItem updated = m_delegate;
    updated.name = m_name->text();
    updated.email = m_email->text();
    updated.phone = m_phone->text();
    updated.organization = m_organization->text();
    // Only the fields the user changed travel, so a change made meanwhile
    // elsewhere (another window, a hand edit of config.yaml) to another
    // field stays.
    QJsonObject contact{{QStringLiteral("action"), QStringLiteral("update")},
                        {QStringLiteral("id"), m_delegate.personId}};
    const auto changed = [&contact](const char *key, const QString &before, const QString &after) {
        if (after != before)
            contact.insert(QLatin1String(key), after);
    };
    changed("name", m_delegate.name, updated.name);
    changed("email", m_delegate.email, updated.email);
    changed("phone", m_delegate.phone, updated.phone);
    changed("organization", m_delegate.organization, updated.organization);
    // The object starts with two keys, the action and the id, so a third means that at least one
    // field differs from the baseline.
    const bool contactChanged = contact.size() > 2;
    // The folders the user linked or unlinked are applied to the links
    // halvornd has at the time of the save, read again then; when they
    // cannot be read the save is refused with the reason rather than
    // dropping the user's choice or unlinking the others.
    const QStringList linked = m_linkedByUser;
    // Both choice lists are copied, as the work below is given values and does not read the
    // sheet's members.
    const QStringList unlinked = m_unlinkedByUser;
    const bool foldersChanged = !linked.isEmpty() || !unlinked.isEmpty();
    const QString personId = m_delegate.personId;
    // Once told of a clash, a second Save writes the user's values over it.
    const bool check = contactChanged && !std::exchange(m_overwriteAllowed, false);
    const DelegateItem loaded = m_delegate;
    // Shared by the two functions passed below: the first fills in the clashing labels and the
    // record it found, the second reads them. An empty label list means there was no clash.
    auto clash = std::make_shared<std::pair<QStringList, DelegateItem>>();
    m_reload->hide();
    editDelegateLog(QStringLiteral("Syncing delegate to daemon: %1 (%2 folders linked, %3 unlinked)")
                        .arg(personId)
                        .arg(linked.size())
                        .arg(unlinked.size()));
    sendConfigWrite(
        [contact, contactChanged, foldersChanged, personId, linked, unlinked, check, loaded, updated, clash] {
            DelegateStore &store = DelegateStore::shared();
            ConfigWrite result;
            // Starts as a success so that a save without changes passes through all the steps
            // below, sends nothing and closes the sheet.
            result.ok = true;
            if (check) {
                // The person as halvornd holds them now: another window or a
                // hand edit of config.yaml may have changed them meanwhile.
                if (const auto current = currentRecord(personId)) {
                    const QStringList clashes = contactConflicts(loaded, *current, updated);
                    if (!clashes.isEmpty()) {
                        *clash = {clashes, *current};
                        result.ok = false;
                        return result;
                    }
                }
            }
            std::optional<QStringList> folders;
            // The links are read before anything is written, so when they cannot be read the save
            // is refused as a whole and the contact fields are not sent on their own.
            if (foldersChanged) {
                const bool read = store.loadFromDaemon();
                const std::optional<Delegate> stored = store.getDelegate(personId);
                if (!read || !stored) {
                    result.ok = false;
                    result.error = L::text(QStringLiteral("settings.delegateFoldersNotRead"));
                    return result;
                }
                folders = foldersAfterUserChanges(stored->imapFolderIds, linked, unlinked);
            }
            if (contactChanged)
                result = ConfigWrite::send(QStringLiteral("delegates"), contact);
            // Sent only if the contact write succeeded or was not needed. The id list replaces the
            // stored one, which is why it was built from the links just read and not from the
            // displayed rows.
            if (result.ok && folders)
                result = ConfigWrite::send(QStringLiteral("delegates"),
                                           QJsonObject{{QStringLiteral("action"), QStringLiteral("update")},
                                                       {QStringLiteral("id"), personId},
                                                       {QStringLiteral("imap_folder_ids"),
                                                        QJsonArray::fromStringList(*folders)}});
            // The delegate store mirrors halvornd's list for the other screens.
            if (contactChanged || folders)
                store.loadFromDaemon();
            return result;
        },
        [this, updated, clash](const ConfigWrite &result) {
            // Has to come before the general failure test: a clash also sets ok to false but
            // leaves the error text unset, and it needs the Reload button rather than
            // saveFailed().
            if (!clash->first.isEmpty()) {
                m_overwriteAllowed = true;
                // Kept for reload(), which takes its values from this record instead of reading
                // halvornd again.
                m_current = clash->second;
                showError(L::format(QStringLiteral("common.changedElsewhere"),
                                    {clash->first.join(QStringLiteral(", "))}));
                m_reload->show();
                return;
            }
            if (!result.ok) {
                Q_EMIT saveFailed(result.message());
                return;
            }
            // The choices are now part of the stored links, so they are dropped; after a failure
            // they are kept and the next Save applies them again.
            m_linkedByUser.clear();
            m_unlinkedByUser.clear();
            Q_EMIT saved(updated);
            accept();
        });
}

#include "moc_EditDelegateSheet.cpp"
