/*
 * Keeps two in-memory views of halvornd's delegates under one lock: the cache that reads answer
 * from, which updates, moves and deletions patch before halvornd has answered, and the last known
 * stored records that an update is compared with. Writes become jobs on a one-thread pool, where
 * an accepted update or move also advances the stored record, and a failed one replaces both views
 * with a fresh list. The last functions merge three versions of one record (as loaded, as halvornd
 * holds it now, as edited), so an editor can detect clashes before it writes.
 */
#include "data/DelegateStore.h"

#include "data/HalvornClient.h"
#include "data/HalvornRequest.h"
#include "data/HalvornWriteScope.h"
#include "data/ReplyShapes.h"
#include "data/mail/IMAPLinkedFolder.h"
#include "data/mail/IMAPService.h"
#include "platform/Dispatch.h"
#include "platform/RequestPools.h"

#include <QJsonArray>

namespace {

const QString Config = QStringLiteral("config");
const QString Delegates = QStringLiteral("delegates");

std::optional<QJsonValue> sendDelegates(const QJsonObject &params)
{
    return HalvornClient::query(Config, Delegates, params);
}

// Called from the queue's thread. The null context ties the completion to no object's lifetime, so
// whatever the completion captures must outlive the write or guard itself.
void complete(const DelegateStore::WriteCompletion &completion, const HalvornOutcome &outcome)
{
    if (completion)
        runOnMain(nullptr, [completion, outcome] { completion(outcome); });
}

DelegateStore::WriteCompletion ignoringOutcome(const DelegateStore::Completion &completion)
{
    // An empty completion must stay empty: wrapped in a lambda it would pass the check in
    // complete() and then throw std::bad_function_call when run.
    if (!completion)
        return {};
    return [completion](const HalvornOutcome &) { completion(); };
}

} // namespace

DelegateStore::DelegateStore()
{
    // One thread: the jobs run one at a time, first in first out.
    m_queue.setMaxThreadCount(1);
    RequestPools::add(&m_queue);
}

// The queued jobs capture `this` and use the lock and both views, so they have to finish before
// the members are destroyed.
DelegateStore::~DelegateStore()
{
    RequestPools::remove(&m_queue);
    m_queue.waitForDone();
}

DelegateStore &DelegateStore::shared()
{
    // Never destroyed: queued writes may still run at exit.
    static DelegateStore *instance = [] {
        auto *store = new DelegateStore;
        // Adopted before the first load starts, because that job hands finishBackgroundLoad() to
        // the main thread with the store as its context.
        adoptOnMainThread(store);
        store->loadInBackground();
        return store;
    }();
    return *instance;
}

void DelegateStore::loadInBackground()
{
    m_backgroundLoadStarted = true;
    // The end of the load is reported whether or not it delivered a list, so a failed load still
    // releases the callers in m_waiting; they can tell the two apart with hasLoaded().
    m_queue.start([this] {
        loadFromDaemon();
        runOnMain(this, [this] { finishBackgroundLoad(); });
    });
}

void DelegateStore::finishBackgroundLoad()
{
    // Set before the callbacks run, and the list is emptied first: a callback that calls
    // whenLoaded() again then goes straight to the main thread's queue instead of growing the list
    // being walked.
    m_backgroundLoadOver = true;
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &[context, done] : waiting) {
        // A waiter whose context was destroyed meanwhile, or was null from the start, is dropped.
        if (context)
            done();
    }
}

bool DelegateStore::hasLoaded() const
{
    std::lock_guard guard(m_lock);
    return m_loaded;
}

void DelegateStore::whenLoaded(QObject *context, Completion done)
{
    if (!done)
        return;
    // With no background load started nothing would ever empty m_waiting, so the callback is
    // posted right away in that case too.
    if (m_backgroundLoadOver || !m_backgroundLoadStarted) {
        runOnMain(context, std::move(done));
        return;
    }
    m_waiting.append({QPointer<QObject>(context), std::move(done)});
}

void DelegateStore::waitUntilLoaded()
{
    // After a failed load this waits for the queue and can still return with nothing loaded.
    // Calling it from a job on the queue would make that job wait for itself.
    if (!hasLoaded())
        m_queue.waitForDone();
}

// Success means that both the change and the save went through. When the change is accepted but
// the save fails, the save's outcome is returned, so callers treat the whole write as failed and
// read the list again.
HalvornOutcome DelegateStore::sendWrite(const QJsonObject &params, const QString &writeKey)
{
    // Within the action's scope, a repeat of a change that went unanswered
    // is answered by halvornd with the first outcome, not made again.
    std::optional<HalvornWriteScope> scope;
    if (!writeKey.isEmpty())
        scope.emplace(writeKey);
    HalvornOutcome outcome = HalvornClient::typed(HalvornRequest{Config, Delegates, params});
    if (outcome.success)
        outcome = HalvornClient::typed(HalvornRequest{Config, QStringLiteral("save"), std::nullopt});
    // The scope is still alive here, after both requests. Without a key there is no scope, and the
    // flag is false even for a failed write.
    outcome.unanswered = !outcome.success && scope && scope->unanswered();
    return outcome;
}

bool DelegateStore::loadFromDaemon()
{
    // The request and the parsing happen before the lock is taken, so readers are not held up
    // while halvornd answers.
    const auto data = sendDelegates(QJsonObject{{QStringLiteral("action"), QStringLiteral("list")}});
    if (!data || !ReplyShapes::isListOfObjects(*data))
        return false;
    QList<Delegate> delegates;
    for (const QJsonValue &row : data->toArray()) {
        // A row without a usable name is skipped; the rest of the list still loads.
        if (const auto delegate = Delegate::fromDaemon(row.toObject()))
            delegates.append(*delegate);
    }
    std::lock_guard guard(m_lock);
    // Both views change under one lock, so no reader sees a new cache beside old stored records.
    // If two rows share an id, the cache keeps both and m_stored the later one.
    m_cachedDelegates = delegates;
    m_stored.clear();
    for (const Delegate &delegate : delegates)
        m_stored.insert(delegate.id, delegate);
    m_loaded = true;
    return true;
}

QList<Delegate> DelegateStore::getAllDelegates() const
{
    // The lock covers only the copy; sorting works on the caller's own list.
    QList<Delegate> sorted;
    {
        std::lock_guard guard(m_lock);
        sorted = m_cachedDelegates;
    }
    std::stable_sort(sorted.begin(), sorted.end(), [](const Delegate &a, const Delegate &b) {
        return QString::compare(a.name, b.name, Qt::CaseSensitive) < 0;
    });
    return sorted;
}

std::optional<Delegate> DelegateStore::getDelegate(const QString &id) const
{
    std::lock_guard guard(m_lock);
    for (const Delegate &delegate : m_cachedDelegates) {
        if (delegate.id == id)
            return delegate;
    }
    return std::nullopt;
}

QList<Delegate> DelegateStore::delegatesInArea(const QString &areaId) const
{
    std::lock_guard guard(m_lock);
    QList<Delegate> inArea;
    for (const Delegate &delegate : m_cachedDelegates) {
        // A delegate without an area does not match, not even when `areaId` is empty.
        if (delegate.areaId && *delegate.areaId == areaId)
            inArea.append(delegate);
    }
    return inArea;
}

QList<Delegate> DelegateStore::getDelegatesForArea(const QString &areaId) const
{
    return delegatesInArea(areaId);
}

// The first match in cache order, which need not be the first by name.
std::optional<Delegate> DelegateStore::delegateForArea(const QString &areaId) const
{
    const QList<Delegate> inArea = delegatesInArea(areaId);
    if (inArea.isEmpty())
        return std::nullopt;
    return inArea.first();
}

void DelegateStore::addDelegate(const Delegate &delegate, Completion completion)
{
    addDelegate(delegate, ignoringOutcome(completion));
}

void DelegateStore::updateDelegate(const Delegate &delegate, Completion completion)
{
    updateDelegate(delegate, ignoringOutcome(completion));
}

void DelegateStore::deleteDelegate(const QString &id, Completion completion)
{
    deleteDelegate(id, ignoringOutcome(completion));
}

void DelegateStore::addDelegate(const Delegate &delegate, WriteCompletion completion)
{
    // The key is read now, while the caller's write scope is current, because the job runs later
    // on another thread when that scope may have ended.
    m_queue.start([this, delegate, completion, key = HalvornWriteScope::currentKey()] {
        QJsonObject params{{QStringLiteral("action"), QStringLiteral("add")},
                           {QStringLiteral("name"), delegate.name}};
        // Empty members are left out of an addition, whereas updateParams() sends an empty value
        // to clear a member.
        if (!delegate.id.isEmpty())
            params.insert(QStringLiteral("id"), delegate.id);
        if (delegate.areaId)
            params.insert(QStringLiteral("area_id"), *delegate.areaId);
        if (!delegate.projectIds.isEmpty())
            params.insert(QStringLiteral("project_ids"), QJsonArray::fromStringList(delegate.projectIds));
        if (!delegate.emailFolderIds.isEmpty())
            params.insert(QStringLiteral("email_folder_ids"), QJsonArray::fromStringList(delegate.emailFolderIds));
        if (!delegate.imapFolderIds.isEmpty())
            params.insert(QStringLiteral("imap_folder_ids"), QJsonArray::fromStringList(delegate.imapFolderIds));
        if (delegate.notes)
            params.insert(QStringLiteral("notes"), *delegate.notes);
        const HalvornOutcome outcome = sendWrite(params, key);
        // The reload brings the id halvornd gave a delegate added without one.
        loadFromDaemon();
        complete(completion, outcome);
    });
}

// The cache shows the edit at once, while m_stored waits for halvornd to accept it. An id missing
// from the cache is not added there, but its update is still sent.
void DelegateStore::updateDelegate(const Delegate &delegate, WriteCompletion completion)
{
    std::optional<Delegate> before;
    {
        std::lock_guard guard(m_lock);
        for (Delegate &cached : m_cachedDelegates) {
            if (cached.id == delegate.id) {
                cached = delegate;
                break;
            }
        }
        // Compared with what halvornd was last known to hold, never with the
        // cache's patches, which a refused write may have left behind.
        if (const auto it = m_stored.constFind(delegate.id); it != m_stored.constEnd())
            before = *it;
    }
    const QJsonObject params = updateParams(before, delegate);
    m_queue.start([this, delegate, params, completion, key = HalvornWriteScope::currentKey()] {
        // For example, an edit of the notes alone gives three entries and is sent; an untouched
        // record gives two and reports success without a request or a save. The check sits inside
        // the job so that this completion keeps its place behind earlier writes.
        if (params.size() <= 2) {   // action and id: nothing changed
            complete(completion, HalvornOutcome{true, std::nullopt, std::nullopt, false});
            return;
        }
        const HalvornOutcome outcome = sendWrite(params, key);
        if (outcome.success) {
            std::lock_guard guard(m_lock);
            m_stored.insert(delegate.id, delegate);
        } else {
            // A refused change must not stay in the cache as if it were stored.
            loadFromDaemon();
        }
        complete(completion, outcome);
    });
}

// An absent area or note counts as empty text: none against "" is no change, while "work" against
// none sends "" to clear the area. Lists are compared in order and sent whole, so ["a","b"] turned
// into ["b","a"] counts as a change.
QJsonObject DelegateStore::updateParams(const std::optional<Delegate> &before, const Delegate &after)
{
    QJsonObject params{{QStringLiteral("action"), QStringLiteral("update")}, {QStringLiteral("id"), after.id}};
    // Members that differ from the cached copy; all of them without one.
    if (!before || before->name != after.name)
        params.insert(QStringLiteral("name"), after.name);
    if (!before || before->areaId.value_or(QString()) != after.areaId.value_or(QString()))
        params.insert(QStringLiteral("area_id"), after.areaId.value_or(QString()));
    if (!before || before->projectIds != after.projectIds)
        params.insert(QStringLiteral("project_ids"), QJsonArray::fromStringList(after.projectIds));
    if (!before || before->emailFolderIds != after.emailFolderIds)
        params.insert(QStringLiteral("email_folder_ids"), QJsonArray::fromStringList(after.emailFolderIds));
    if (!before || before->imapFolderIds != after.imapFolderIds)
        params.insert(QStringLiteral("imap_folder_ids"), QJsonArray::fromStringList(after.imapFolderIds));
    if (!before || before->notes.value_or(QString()) != after.notes.value_or(QString()))
        params.insert(QStringLiteral("notes"), after.notes.value_or(QString()));
    return params;
}

void DelegateStore::setDelegateArea(const QString &id, const QString &areaId, WriteCompletion completion)
{
    // The cache holds "no area" as an absent value, while the request carries it as an empty text.
    const std::optional<QString> area = areaId.isEmpty() ? std::nullopt : std::optional<QString>(areaId);
    {
        std::lock_guard guard(m_lock);
        for (Delegate &cached : m_cachedDelegates) {
            if (cached.id == id)
                cached.areaId = area;
        }
    }
    m_queue.start([this, id, areaId, area, completion] {
        const HalvornOutcome outcome = sendWrite(QJsonObject{{QStringLiteral("action"), QStringLiteral("update")},
                                                             {QStringLiteral("id"), id},
                                                             {QStringLiteral("area_id"), areaId}});
        if (outcome.success) {
            std::lock_guard guard(m_lock);
            // Only the area is advanced. Copying the whole cached record here would mark its
            // other, possibly unaccepted, members as stored and hide them from the next update's
            // comparison.
            if (const auto it = m_stored.find(id); it != m_stored.end())
                it->areaId = area;
        } else {
            loadFromDaemon();
        }
        complete(completion, outcome);
    });
}

void DelegateStore::deleteDelegate(const QString &id, WriteCompletion completion)
{
    {
        std::lock_guard guard(m_lock);
        // Gone from the cache before halvornd is asked; if the removal fails, the reload below
        // brings back whatever halvornd still lists.
        m_cachedDelegates.removeIf([&](const Delegate &cached) { return cached.id == id; });
    }
    m_queue.start([this, id, completion] {
        const HalvornOutcome outcome =
            sendWrite(QJsonObject{{QStringLiteral("action"), QStringLiteral("remove")}, {QStringLiteral("id"), id}});
        if (!outcome.success)
            loadFromDaemon();
        complete(completion, outcome);
    });
}

void DelegateStore::updateAreaId(const QString &from, const QString &to)
{
    m_queue.start([this, from, to] {
        sendDelegates(QJsonObject{{QStringLiteral("action"), QStringLiteral("rename_area")},
                                  {QStringLiteral("old_id"), from},
                                  {QStringLiteral("new_id"), to}});
        runOnMain(this, [this, from, to] {
            std::lock_guard guard(m_lock);
            for (Delegate &cached : m_cachedDelegates) {
                if (cached.areaId && *cached.areaId == from)
                    cached.areaId = to;
            }
        });
    });
}

// Counts the IMAP folders only, not emailFolderIds; a delegate with no linked IMAP folder gives 0
// without a request.
qint64 DelegateStore::getUnreadCount(const Delegate &delegate) const
{
    qint64 unread = 0;
    for (const QString &folderId : delegate.imapFolderIds)
        unread += IMAPService::getUnreadCount(folderId);
    return unread;
}

void DelegateStore::waitForQueue()
{
    // Completions are handed on to the main thread, so they may still be pending when this
    // returns.
    m_queue.waitForDone();
}

std::optional<Delegate> DelegateStore::reread(const QString &id)
{
    // Reads on the calling thread, not through the queue, so writes still queued are not waited
    // for. The answer comes from m_stored because the cache can be patched ahead of halvornd.
    if (!loadFromDaemon())
        return std::nullopt;
    std::lock_guard guard(m_lock);
    if (const auto it = m_stored.constFind(id); it != m_stored.constEnd())
        return *it;
    return std::nullopt;
}

namespace {

// Each member of a delegate, compared as halvornd stores it (an absent area
// or note is an empty text).
template <typename Visit>
void forEachMember(Delegate &a, const Delegate &b, const Delegate &c, Visit visit)
{
    // For each member `visit` gets its name, whether a equals b, b equals c and a equals c, and a
    // function that copies c's value into a. The comparisons are made before `visit` is called, so
    // applying one member cannot affect its own flags.
    const auto text = [](const std::optional<QString> &value) { return value.value_or(QString()); };
    visit("name", a.name == b.name, b.name == c.name, a.name == c.name, [&] { a.name = c.name; });
    visit("area_id", text(a.areaId) == text(b.areaId), text(b.areaId) == text(c.areaId),
          text(a.areaId) == text(c.areaId), [&] { a.areaId = c.areaId; });
    visit("project_ids", a.projectIds == b.projectIds, b.projectIds == c.projectIds, a.projectIds == c.projectIds,
          [&] { a.projectIds = c.projectIds; });
    visit("email_folder_ids", a.emailFolderIds == b.emailFolderIds, b.emailFolderIds == c.emailFolderIds,
          a.emailFolderIds == c.emailFolderIds, [&] { a.emailFolderIds = c.emailFolderIds; });
    visit("imap_folder_ids", a.imapFolderIds == b.imapFolderIds, b.imapFolderIds == c.imapFolderIds,
          a.imapFolderIds == c.imapFolderIds, [&] { a.imapFolderIds = c.imapFolderIds; });
    visit("notes", text(a.notes) == text(b.notes), text(b.notes) == text(c.notes), text(a.notes) == text(c.notes),
          [&] { a.notes = c.notes; });
}

} // namespace

QStringList DelegateStore::conflicts(const Delegate &loaded, const Delegate &current, const Delegate &edited)
{
    QStringList clashes;
    // A working copy, since forEachMember() needs a record it may change; nothing is applied to it
    // here.
    Delegate now = current;
    // For each member: (current vs loaded, loaded vs edited, current vs edited).
    forEachMember(now, loaded, edited,
                  [&clashes](const char *member, bool theirsSame, bool mineSame, bool sameValue, const auto &) {
                      // With "Ann" loaded, "Anna" stored now and "Anne" edited, all three flags
                      // are false and the name clashes. Had the user typed "Anna" too, both sides
                      // would agree and there would be no clash.
                      if (!theirsSame && !mineSame && !sameValue)
                          clashes.append(QString::fromLatin1(member));
                  });
    return clashes;
}

// Clashes are not checked here: the user's value wins, so conflicts() has to be asked first if
// that matters. With notes "x" loaded, "y" current and "x" edited, the user changed nothing and
// "y" stays.
Delegate DelegateStore::withChanges(Delegate current, const Delegate &loaded, const Delegate &edited)
{
    forEachMember(current, loaded, edited, [](const char *, bool, bool mineSame, bool, const auto &apply) {
        if (!mineSame)
            apply();
    });
    return current;
}
