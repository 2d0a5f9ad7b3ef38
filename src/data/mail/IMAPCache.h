#pragma once

#include "data/mail/IMAPAccount.h"
#include "data/mail/IMAPLinkedFolder.h"
#include "data/mail/IMAPMailbox.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

// Posted on the main thread, with no object and no user info, after a
// refresh stored new content in the IMAP cache.
inline const QString imapCacheRefreshed = QStringLiteral("imapCacheRefreshed");

// The shared copy of the IMAP accounts and their mailboxes with unread and
// total counts, read without any request. Filled by performRefresh(), which
// one caller at a time runs (a second caller returns at once). The lock
// guards every field and is never held during a request.
//
// A refresh stores what it fetched, also when a request failed: a failed
// account list leaves no accounts, an account whose mailbox list failed no
// mailboxes (readers refresh again on an empty list). Every refresh that
// was not cancelled stores its content and announces it with
// imapCacheRefreshed; a cancelled one stores and announces nothing.
class IMAPCache
{
public:
    static constexpr double refreshInterval = 300.0;   // seconds

    IMAPCache() = default;
    static IMAPCache &shared();

    // Reloads accounts and mailboxes from halvornd, blocking the caller for
    // the requests; returns at once when another refresh runs.
    void performRefresh();
    // The cached folders: every mailbox of every account, in order.
    QList<IMAPLinkedFolder> getAllLinkedFolders() const;

    QList<IMAPAccount> accounts() const;
    // Keyed by server ":" username.
    QHash<QString, QList<IMAPMailbox>> mailboxesByAccount() const;
    std::optional<QDateTime> lastRefresh() const;
    bool isRefreshing() const;

    // Runs a refresh on the global thread pool and keeps it as the refresh
    // task until it ends; nothing new starts while one is pending. `done`
    // runs on that worker thread after a refresh that was not cancelled.
    void refreshInBackground(std::function<void()> done = {});
    // Cancels the refresh task when there is one and clears it: a cancelled
    // refresh stores and announces nothing. Called at quit.
    void cancelRefreshTask();
    bool hasRefreshTask() const;

private:
    using CancelFlag = std::shared_ptr<std::atomic_bool>;
    void refresh(const CancelFlag &cancelled);

    mutable std::mutex m_lock;
    QList<IMAPAccount> m_accounts;
    QHash<QString, QList<IMAPMailbox>> m_mailboxesByAccount;
    std::optional<QDateTime> m_lastRefresh;
    bool m_isRefreshing = false;
    CancelFlag m_refreshTask;
};
