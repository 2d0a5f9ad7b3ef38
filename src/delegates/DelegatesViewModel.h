#pragma once

#include "data/Delegate.h"
#include "data/HalvornOutcome.h"
#include "data/mail/IMAPLinkedFolder.h"
#include "delegates/AreaEntry.h"
#include "delegates/ProjectEntry.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>

// Everything the delegates screen shows: the delegates (from the shared
// delegate store), the configured areas, the open projects, the IMAP
// mailboxes and each delegate's unread count. Loads run in the background
// and publish on the main thread; every change of a delegate goes through
// the store, and its outcome reaches the caller.
class DelegatesViewModel : public QObject
{
    Q_OBJECT
public:
    using WriteDone = std::function<void(const HalvornOutcome &outcome)>;

    explicit DelegatesViewModel(QObject *parent = nullptr);

    const QList<Delegate> &delegates() const { return m_delegates; }
    const QList<AreaEntry> &areas() const { return m_areas; }
    const QList<ProjectEntry> &projects() const { return m_projects; }
    const QList<IMAPLinkedFolder> &imapFolders() const { return m_imapFolders; }
    const QHash<QString, qint64> &unreadCounts() const { return m_unreadCounts; }
    // True when the mailboxes could not be read from halvornd's mail module,
    // so the unread counts are unknown rather than zero.
    bool mailUnavailable() const { return m_mailUnavailable; }
    // True once the delegates of one load have arrived.
    bool hasLoadedDelegates() const { return m_loadedDelegates; }
    bool hasLoadedMail() const { return m_loadedMail; }
    bool hasLoadedProjects() const { return m_loadedProjects; }
    // Whether the newest read of the projects failed (projects() is then
    // empty, not the delegates' projects).
    bool projectsFailed() const { return m_projectsFailed; }

    // (Re)loads everything; returns at once.
    void loadData();
    // Shows the new delegate at once, stores it, then shows what the store
    // holds; `done` learns whether it was stored.
    void addDelegate(const Delegate &delegate, WriteDone done = {});
    // Replaces the delegate of the same id in place and stores it; when the
    // store refuses it, the list goes back to what halvornd holds.
    void updateDelegate(const Delegate &delegate, WriteDone done = {});
    // Removes the delegate from the list and from the store; a refusal
    // brings it back and emits writeFailed.
    void deleteDelegate(const Delegate &delegate, WriteDone done = {});
    void calculateUnreadCounts();

Q_SIGNALS:
    void delegatesChanged();
    void areasChanged();
    void projectsChanged();
    // The folders, the unread counts or the mail state changed.
    void mailChanged();
    void writeFailed(const QString &message);

private:
    void publishStoreDelegates();
    void loadAreasAsync();
    void loadProjectsAsync();
    void loadIMAPFolders();

    QList<Delegate> m_delegates;
    QList<AreaEntry> m_areas;
    QList<ProjectEntry> m_projects;
    QList<IMAPLinkedFolder> m_imapFolders;
    QHash<QString, qint64> m_unreadCounts;
    bool m_mailUnavailable = false;
    bool m_loadedDelegates = false;
    bool m_loadedMail = false;
    bool m_loadedProjects = false;
    bool m_projectsFailed = false;
    int m_mailGeneration = 0;
};
