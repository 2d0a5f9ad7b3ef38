#pragma once

#include "data/mail/IMAPLinkedFolder.h"
#include "settings/ContactResult.h"
#include "settings/DelegateItem.h"
#include "settings/SettingsSheet.h"

#include <QStringList>

#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// The sheet that edits one person: name, e-mail, phone and organisation
// (optionally filled from an address-book search), and the mail folders
// linked to them, chosen among the e-mail inbox sources. Save writes the
// contact fields, then the linked folders, and reloads the delegate store;
// it closes only when halvornd accepted both, and otherwise keeps the input
// and shows the reason. The folders are sent only once the stored ones were
// read, so a failed read never unlinks them; the person's projects are left
// as they are. Only the contact fields the user changed are sent; when one of
// them was changed elsewhere too since the sheet opened, nothing is written,
// the sheet names the fields and offers Reload (a second Save writes the
// user's values over them).
class EditDelegateSheet : public SettingsSheet
{
    Q_OBJECT
public:
    explicit EditDelegateSheet(const DelegateItem &delegate, QWidget *parent = nullptr);

    // The mailboxes of the e-mail inbox sources, as linkable folders (port
    // 0 becomes 993, or 143 without SSL; a source without server, user or
    // mailbox is left out).
    static QList<IMAPLinkedFolder> foldersOfSources();

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *emailField() const { return m_email; }
    QLineEdit *phoneField() const { return m_phone; }
    QLineEdit *organizationField() const { return m_organization; }
    QLineEdit *searchField() const { return m_search; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *reloadButton() const { return m_reload; }
    QStringList linkedFolderIds() const { return m_linkedFolderIds; }
    const QList<ContactResult> &searchResults() const { return m_results; }
    bool foldersLoaded() const { return m_foldersLoaded; }

    void searchContacts();
    void useResult(int row);
    void linkFolder(const QString &folderId);
    void unlinkFolder(const QString &folderId);
    void save();

    // The stored links with the user's unlinks taken out and links added.
    static QStringList foldersAfterUserChanges(QStringList stored, const QStringList &linked,
                                               const QStringList &unlinked);

Q_SIGNALS:
    void foldersRead();
    void searchFinished();
    void saved(const DelegateItem &delegate);
    void saveFailed(const QString &message);

protected:
    void updateState() override;

private:
    void loadLinkedFolders();
    void showFolders();
    void showResults();
    // Fills the contact fields from the person as halvornd held them at the
    // last clash; the user's unsaved input there goes.
    void reload();

    DelegateItem m_delegate;
    QList<IMAPLinkedFolder> m_folders;
    QStringList m_linkedFolderIds;
    QStringList m_linkedByUser;     // since the sheet opened or last saved
    QStringList m_unlinkedByUser;
    QList<ContactResult> m_results;
    bool m_foldersLoaded = false;
    bool m_overwriteAllowed = false;
    std::optional<DelegateItem> m_current;   // halvornd's record at the last clash
    QLineEdit *m_search = nullptr;
    QPushButton *m_searchButton = nullptr;
    QListWidget *m_resultList = nullptr;
    QPushButton *m_use = nullptr;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_organization = nullptr;
    QListWidget *m_folderList = nullptr;
    QLabel *m_noFolders = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_reload = nullptr;
};
