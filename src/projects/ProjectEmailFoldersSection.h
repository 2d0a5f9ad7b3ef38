#pragma once

#include "data/mail/IMAPLinkedFolder.h"

#include <QFrame>
#include <QList>
#include <QSet>

class QLabel;
class QToolButton;
class QVBoxLayout;

// The e-mail folders linked to a project, with their unread counts: a
// collapsible list under a header that sums the unread messages, a button
// that links a further mailbox through the shared mailbox picker, and one
// unlink button per row. The links live in the project settings store
// (imapFolderIds); the mailboxes come from the IMAP cache, refreshed once
// when it is empty, else from halvornd directly.
class ProjectEmailFoldersSection : public QFrame
{
    Q_OBJECT
public:
    explicit ProjectEmailFoldersSection(const QString &projectId, QWidget *parent = nullptr);

    QStringList linkedFolderIds() const;
    QList<IMAPLinkedFolder> linkedFolders() const;
    quint64 totalUnread() const;
    bool isExpanded() const { return m_expanded; }
    bool hasLoaded() const { return m_loaded; }
    void setExpanded(bool expanded);
    void addFolder(const QString &id);
    void removeFolder(const QString &id);
    // Sets the known mailboxes as a load would (tests and the loader).
    void setFolders(const QList<IMAPLinkedFolder> &folders);

Q_SIGNALS:
    void loaded();

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void loadData();
    void store();
    void rebuild();

    QString m_projectId;
    QSet<QString> m_linked;
    QList<IMAPLinkedFolder> m_folders;
    bool m_expanded = true;
    bool m_loaded = false;
    QToolButton *m_toggle;
    QLabel *m_badge;
    QToolButton *m_add;
    QWidget *m_body;
    QVBoxLayout *m_rows;
};
