#pragma once

#include "data/mail/IMAPLinkedFolder.h"

#include "kit/Sheet.h"

#include <QDialog>
#include <QList>

#include <functional>

class QLineEdit;
class QListView;
class QStackedWidget;
class QStandardItemModel;
class QToolButton;
class InboxSourcesStore;

// The sheet in which the user picks one mailbox to link to a project or a
// delegate. It offers the mailboxes configured as e-mail inbox sources,
// grouped by account, with a search field; choosing one hands it to onSelect
// and closes the sheet. It asks no mail server.
class IMAPFolderPicker : public Sheet
{
    Q_OBJECT
public:
    // Reads InboxSourcesStore::shared() unless a store is given.
    explicit IMAPFolderPicker(std::function<void(const IMAPLinkedFolder &)> onSelect, QWidget *parent = nullptr,
                              InboxSourcesStore *store = nullptr);

    QList<IMAPLinkedFolder> folders() const { return m_folders; }
    void setSearchText(const QString &text);
    // The folder ids of the rows shown, in order (tests).
    QStringList shownFolderIds() const;
    // Picks a shown folder by id, as a click does.
    bool choose(const QString &folderId);

private:
    void loadFolders();
    void rebuildList();

    std::function<void(const IMAPLinkedFolder &)> m_onSelect;
    InboxSourcesStore *m_store = nullptr;
    QList<IMAPLinkedFolder> m_folders;
    QLineEdit *m_search = nullptr;
    QToolButton *m_clear = nullptr;
    QStackedWidget *m_stack = nullptr;
    QListView *m_list = nullptr;
    QStandardItemModel *m_model = nullptr;
};
