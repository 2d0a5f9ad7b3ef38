#include "delegates/DelegatesViewModel.h"

#include "base/L.h"
#include "base/SerialQueue.h"
#include "data/CachedHalvornClient.h"
#include "data/DelegateStore.h"
#include "data/HalvornClient.h"
#include "data/HalvornRequest.h"
#include "data/ReplyShapes.h"
#include "data/mail/IMAPCache.h"
#include "data/mail/IMAPService.h"
#include "delegates/DelegateRules.h"
#include "platform/Dispatch.h"

#include <QPointer>

#include <atomic>

namespace {

// One serial queue for the loads of every delegates screen: the store's
// reload, the areas and the projects, one after the other. Its jobs reach
// a screen only through runOnMain, so a closed screen is never touched.
SerialQueue &delegatesLoadQueue()
{
    static SerialQueue queue;
    return queue;
}

// Set once the shared store exists: its creation asks halvornd, which must
// not happen on the main thread.
std::atomic_bool delegateStoreReady{false};

QList<Delegate> sortedByName(QList<Delegate> delegates)
{
    std::stable_sort(delegates.begin(), delegates.end(), [](const Delegate &a, const Delegate &b) {
        return QString::compare(a.name.normalized(QString::NormalizationForm_C),
                                b.name.normalized(QString::NormalizationForm_C), Qt::CaseSensitive)
               < 0;
    });
    return delegates;
}

struct MailRead {
    QList<IMAPLinkedFolder> folders;
    bool failed = false;
};

// The mailboxes from the cache; when it holds none, a refresh, and when it
// still holds none, halvornd asked directly, which tells a failure apart
// from an account without mailboxes.
MailRead readMailFolders()
{
    MailRead read;
    read.folders = IMAPCache::shared().getAllLinkedFolders();
    if (!read.folders.isEmpty())
        return read;
    IMAPCache::shared().performRefresh();
    read.folders = IMAPCache::shared().getAllLinkedFolders();
    if (!read.folders.isEmpty())
        return read;
    const auto accounts = IMAPService::fetchAccounts();
    if (!accounts) {
        read.failed = true;
        return read;
    }
    for (const IMAPAccount &account : *accounts) {
        const auto mailboxes = IMAPService::fetchMailboxes(account);
        if (!mailboxes) {
            read.failed = true;
            continue;
        }
        for (const IMAPMailbox &mailbox : *mailboxes)
            read.folders.append(IMAPLinkedFolder{account, mailbox});
    }
    return read;
}

QString failureText(const HalvornOutcome &outcome)
{
    return outcome.error.value_or(L::text(QStringLiteral("common.unknownError")));
}

} // namespace

DelegatesViewModel::DelegatesViewModel(QObject *parent)
    : QObject(parent)
{
}

void DelegatesViewModel::loadData()
{
    if (delegateStoreReady) {
        m_delegates = DelegateStore::shared().getAllDelegates();
        Q_EMIT delegatesChanged();
    }
    delegatesLoadQueue().async([this, self = QPointer(this)] {
        DelegateStore &store = DelegateStore::shared();
        delegateStoreReady = true;
        store.loadFromDaemon();
        const QList<Delegate> delegates = sortedByName(store.getAllDelegates());
        runOnMain(self, [this, delegates] {
            m_delegates = delegates;
            m_loadedDelegates = true;
            calculateUnreadCounts();
            Q_EMIT delegatesChanged();
        });
    });
    loadAreasAsync();
    loadProjectsAsync();
    loadIMAPFolders();
}

void DelegatesViewModel::loadAreasAsync()
{
    delegatesLoadQueue().async([this, self = QPointer(this)] {
        const auto areas = CachedHalvornClient::configAreas(false);
        if (!areas)
            return;
        const QList<AreaEntry> entries = DelegateRules::areaEntries(*areas);
        runOnMain(self, [this, entries] {
            m_areas = entries;
            Q_EMIT areasChanged();
        });
    });
}

void DelegatesViewModel::loadProjectsAsync()
{
    delegatesLoadQueue().async([this, self = QPointer(this)] {
        const auto data = HalvornClient::query(HalvornRequest::projects());
        if (!data || !ReplyShapes::isListOfObjects(*data)) {
            runOnMain(self, [this] {
                m_loadedProjects = true;
                m_projectsFailed = true;
                Q_EMIT projectsChanged();
            });
            return;
        }
        const QList<ProjectEntry> entries = DelegateRules::projectEntries(data->toArray());
        runOnMain(self, [this, entries] {
            m_projects = entries;
            m_loadedProjects = true;
            m_projectsFailed = false;
            Q_EMIT projectsChanged();
        });
    });
}

void DelegatesViewModel::loadIMAPFolders()
{
    const int generation = ++m_mailGeneration;
    runInBackground([this, self = QPointer(this), generation] {
        const MailRead read = readMailFolders();
        runOnMain(self, [this, generation, read] {
            if (generation != m_mailGeneration)
                return;
            m_imapFolders = read.folders;
            m_mailUnavailable = read.failed;
            m_loadedMail = true;
            calculateUnreadCounts();
        });
    });
}

void DelegatesViewModel::calculateUnreadCounts()
{
    m_unreadCounts = DelegateRules::unreadCounts(m_delegates, m_imapFolders);
    Q_EMIT mailChanged();
}

void DelegatesViewModel::publishStoreDelegates()
{
    m_delegates = sortedByName(DelegateStore::shared().getAllDelegates());
    calculateUnreadCounts();
    Q_EMIT delegatesChanged();
}

void DelegatesViewModel::addDelegate(const Delegate &delegate, WriteDone done)
{
    m_delegates.append(delegate);
    m_delegates = sortedByName(m_delegates);
    Q_EMIT delegatesChanged();
    QPointer<DelegatesViewModel> self(this);
    DelegateStore::shared().addDelegate(delegate, [self, done](const HalvornOutcome &outcome) {
        if (self)
            self->publishStoreDelegates();
        if (done)
            done(outcome);
    });
}

void DelegatesViewModel::updateDelegate(const Delegate &delegate, WriteDone done)
{
    for (Delegate &shown : m_delegates) {
        if (shown.id == delegate.id) {
            shown = delegate;
            break;
        }
    }
    Q_EMIT delegatesChanged();
    QPointer<DelegatesViewModel> self(this);
    DelegateStore::shared().updateDelegate(delegate, [self, done](const HalvornOutcome &outcome) {
        if (self) {
            if (outcome.success)
                self->calculateUnreadCounts();
            else
                self->publishStoreDelegates();
        }
        if (done)
            done(outcome);
    });
}

void DelegatesViewModel::deleteDelegate(const Delegate &delegate, WriteDone done)
{
    m_delegates.removeIf([&](const Delegate &shown) { return shown.id == delegate.id; });
    Q_EMIT delegatesChanged();
    QPointer<DelegatesViewModel> self(this);
    DelegateStore::shared().deleteDelegate(delegate.id, [self, done](const HalvornOutcome &outcome) {
        if (self && !outcome.success) {
            self->publishStoreDelegates();
            Q_EMIT self->writeFailed(L::Delegates::deleteFailed(failureText(outcome)));
        }
        if (done)
            done(outcome);
    });
}

#include "moc_DelegatesViewModel.cpp"
