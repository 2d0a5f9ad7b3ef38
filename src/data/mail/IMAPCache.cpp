/*
 * Fetches the accounts, then each account's mailboxes, and swaps the result in as a whole, so
 * readers never see accounts of one refresh with mailboxes of another within one call. Two
 * separate marks control this: m_isRefreshing admits one running fetch, and m_refreshTask holds
 * the cancel flag of the background job. Getters return copies taken under the lock.
 */
#include "data/mail/IMAPCache.h"

#include "data/mail/IMAPService.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

#include <QDebug>

IMAPCache &IMAPCache::shared()
{
    // Never destroyed: a background refresh may still run at exit.
    static IMAPCache *instance = new IMAPCache;
    return *instance;
}

void IMAPCache::performRefresh()
{
    refresh(nullptr);
}

void IMAPCache::refresh(const CancelFlag &cancelled)
{
    {
        // Test and set share one lock, so two callers cannot both pass.
        std::lock_guard guard(m_lock);
        if (m_isRefreshing)
            return;
        m_isRefreshing = true;
    }
    // Each exit from here on must run finish(), or every later refresh would return at once.
    const auto finish = [this] {
        std::lock_guard guard(m_lock);
        m_isRefreshing = false;
    };

    // What was fetched is stored, also when a request failed: the accounts
    // of a failed list, or the mailboxes of an account whose list failed,
    // are empty, and the readers refresh again on an empty list.
    const QList<IMAPAccount> accounts = IMAPService::fetchAccounts().value_or(QList<IMAPAccount>());
    QHash<QString, QList<IMAPMailbox>> fresh;
    for (const IMAPAccount &account : accounts)
        fresh.insert(account.id(), IMAPService::fetchMailboxes(account).value_or(QList<IMAPMailbox>()));

    // The flag is read after the requests: cancelling does not interrupt them, it drops their
    // result.
    if (cancelled && cancelled->load()) {
        finish();
        return;
    }
    {
        std::lock_guard guard(m_lock);
        m_accounts = accounts;
        m_mailboxesByAccount = fresh;
        m_lastRefresh = QDateTime::currentDateTime();
    }
    // Posted with the lock released, because listeners read the cache through getters that take
    // the same non-recursive mutex.
    NotificationCenter::instance().postOnMain(imapCacheRefreshed);
    finish();
}

QList<IMAPLinkedFolder> IMAPCache::getAllLinkedFolders() const
{
    std::lock_guard guard(m_lock);
    QList<IMAPLinkedFolder> folders;
    // Walks the account list, not the hash, because a QHash has no fixed order.
    for (const IMAPAccount &account : m_accounts) {
        const auto found = m_mailboxesByAccount.constFind(account.id());
        if (found == m_mailboxesByAccount.cend())
            continue;
        for (const IMAPMailbox &mailbox : *found)
            folders.append(IMAPLinkedFolder{account, mailbox});
    }
    return folders;
}

QList<IMAPAccount> IMAPCache::accounts() const
{
    std::lock_guard guard(m_lock);
    return m_accounts;
}

QHash<QString, QList<IMAPMailbox>> IMAPCache::mailboxesByAccount() const
{
    std::lock_guard guard(m_lock);
    return m_mailboxesByAccount;
}

std::optional<QDateTime> IMAPCache::lastRefresh() const
{
    std::lock_guard guard(m_lock);
    return m_lastRefresh;
}

bool IMAPCache::isRefreshing() const
{
    std::lock_guard guard(m_lock);
    return m_isRefreshing;
}

void IMAPCache::refreshInBackground(std::function<void()> done)
{
    CancelFlag task;
    {
        std::lock_guard guard(m_lock);
        if (m_refreshTask)
            return;
        task = std::make_shared<std::atomic_bool>(false);
        m_refreshTask = task;
    }
    runInBackground([this, task, done = std::move(done)] {
        // The job may have been cancelled while it waited for a thread; then no request is made.
        if (!task->load())
            refresh(task);
        {
            std::lock_guard guard(m_lock);
            // After a cancel, a newer task may already be stored, and this one must not clear it.
            if (m_refreshTask == task)
                m_refreshTask.reset();
        }
        // Runs after the task is cleared and without the lock, so done may call back into the
        // cache, even to start another refresh.
        if (done && !task->load())
            done();
    });
}

void IMAPCache::cancelRefreshTask()
{
    std::lock_guard guard(m_lock);
    if (!m_refreshTask)
        return;
    // The worker holds its own reference to the flag, so it still sees the cancel after the member
    // is reset.
    m_refreshTask->store(true);
    m_refreshTask.reset();
}

bool IMAPCache::hasRefreshTask() const
{
    std::lock_guard guard(m_lock);
    return m_refreshTask != nullptr;
}
