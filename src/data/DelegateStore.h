#pragma once

#include "data/Delegate.h"
#include "data/HalvornOutcome.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <mutex>
#include <optional>
#include <utility>

// The delegates of halvornd's configuration, mirrored in one shared store.
// Reads answer from the cache; writes go to halvornd ("config" "delegates",
// then "save") one after another on the store's own serial queue, in the
// order they were asked for, and their completions run on the main thread
// in the same order. An update sends only the members that differ from what
// halvornd was last known to hold (halvornd merges), so a change made
// meanwhile to another member elsewhere stays. Updates and deletions patch the cache at once; an
// addition reloads it from halvornd. A write that halvornd refuses (or that
// does not reach it) reloads the cache, so a refused change does not linger
// there, and its outcome goes to the callers that ask for it.
class DelegateStore : public QObject
{
public:
    using Completion = std::function<void()>;
    // Receives whether the write (the change and the save after it) went
    // through, with halvornd's reason when it did not.
    using WriteCompletion = std::function<void(const HalvornOutcome &outcome)>;

    // An empty store; shared() is the one the application uses.
    DelegateStore();
    // Waits for the writes still queued.
    ~DelegateStore() override;
    // Created on first use, which starts its first load in the background:
    // the caller never waits on halvornd, and reads answer from the empty
    // cache until the load delivered (see whenLoaded()).
    static DelegateStore &shared();

    // Starts a load from halvornd on the store's queue; returns at once.
    void loadInBackground();
    // Whether a load from halvornd has delivered its list.
    bool hasLoaded() const;
    // Runs `done` on the main thread, while `context` lives, once the first
    // load started by loadInBackground() is over (delivered or failed); at
    // once (still through the main thread's queue) when it already is.
    void whenLoaded(QObject *context, Completion done);
    // Off the main thread only: waits for the loads and writes queued so
    // far, so a background read sees the delegates.
    void waitUntilLoaded();

    // A copy of the cache sorted by name, comparing the texts plainly (every
    // capital basic Latin letter before every small one); equal names keep
    // their cache order.
    QList<Delegate> getAllDelegates() const;
    std::optional<Delegate> getDelegate(const QString &id) const;
    QList<Delegate> getDelegatesForArea(const QString &areaId) const;
    std::optional<Delegate> delegateForArea(const QString &areaId) const;
    // Every cached delegate of the area, in cache order.
    QList<Delegate> delegatesInArea(const QString &areaId) const;

    void addDelegate(const Delegate &delegate, Completion completion = {});
    void updateDelegate(const Delegate &delegate, Completion completion = {});
    void deleteDelegate(const QString &id, Completion completion = {});
    // Called inside a HalvornWriteScope, the add and the update send with
    // that action's request ids, and an outcome tells whether it went
    // unanswered.
    void addDelegate(const Delegate &delegate, WriteCompletion completion);
    void updateDelegate(const Delegate &delegate, WriteCompletion completion);
    void deleteDelegate(const QString &id, WriteCompletion completion);
    // Moves one delegate to another area ("" for none): sends the area and
    // nothing else (halvornd merges), whatever else the cache holds for the
    // delegate, so no other member is written from a copy that may be out
    // of date. Patches the cache at once.
    void setDelegateArea(const QString &id, const QString &areaId, WriteCompletion completion = {});
    // Asks halvornd to move every delegate of one area id to another, then
    // patches the cache on the main thread.
    void updateAreaId(const QString &from, const QString &to);

    // The unread messages of the delegate's linked IMAP folders; blocks for
    // up to two requests per folder.
    qint64 getUnreadCount(const Delegate &delegate) const;

    // Replaces the cache with halvornd's list; a failed request or a reply
    // that is not a list of objects leaves it as it was (false). Blocks.
    bool loadFromDaemon();

    // Blocks until every write queued so far has run.
    void waitForQueue();

    // Reads halvornd's list again (blocks): the delegate as halvornd holds it
    // now; none when the read failed or the delegate is gone.
    std::optional<Delegate> reread(const QString &id);
    // The members ("name", "area_id", "project_ids", "email_folder_ids",
    // "imap_folder_ids", "notes") the user changed from `loaded` to `edited`
    // that were changed elsewhere too (`current` is halvornd's record now),
    // each to another value.
    static QStringList conflicts(const Delegate &loaded, const Delegate &current, const Delegate &edited);
    // `current` with the members the user changed from `loaded` to `edited`
    // set to the user's values; the other members stay as `current` has them.
    static Delegate withChanges(Delegate current, const Delegate &loaded, const Delegate &edited);

private:
    // The update request for `after`: the members that differ from `before`,
    // every member when there is no `before`.
    static QJsonObject updateParams(const std::optional<Delegate> &before, const Delegate &after);
    // The change, then the save when the change went through; within the
    // action `writeKey` when one is given.
    static HalvornOutcome sendWrite(const QJsonObject &params, const QString &writeKey = QString());

    void finishBackgroundLoad();

    mutable std::mutex m_lock;
    QList<Delegate> m_cachedDelegates;
    // Each delegate as halvornd was last known to hold it: from the last
    // list read and the updates it accepted since. Updates send what differs
    // from it.
    QHash<QString, Delegate> m_stored;
    bool m_loaded = false;             // guarded by m_lock
    bool m_backgroundLoadOver = false; // main thread only
    bool m_backgroundLoadStarted = false;
    QList<std::pair<QPointer<QObject>, Completion>> m_waiting; // main thread only
    QThreadPool m_queue;
};
