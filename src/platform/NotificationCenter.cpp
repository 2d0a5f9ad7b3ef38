/*
 * Keeps a list of observers under a mutex and calls those whose name matches a post, in the order
 * they registered. The mutex guards the list and the token counter but is released before an
 * observer runs, so an observer may post, register or remove without a deadlock. An owner's
 * destruction removes its entry through a direct signal connection, and a queued post ends in the
 * same synchronous delivery on the main thread.
 */
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <algorithm>

NotificationCenter &NotificationCenter::instance()
{
    static NotificationCenter *center = new NotificationCenter;   // lives for the whole process
    return *center;
}

NotificationCenter::Token NotificationCenter::observe(const QString &name, QObject *owner, Observer observer)
{
    Token token;
    {
        std::lock_guard lock(m_mutex);
        token = m_nextToken++;
        m_entries.push_back(Entry{token, name, owner != nullptr, owner, {},
                                  std::make_shared<Observer>(std::move(observer))});
    }
    if (owner) {
        // Direct connection: runs in the owner's destructor, whatever thread.
        const QMetaObject::Connection c = QObject::connect(owner, &QObject::destroyed, owner,
                                                           [this, token] { removeObserver(token); },
                                                           Qt::DirectConnection);
        // The entry is looked up again by token, since the lock was free meanwhile: the vector may
        // have moved it, or another thread may have removed it.
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [token](const Entry &e) { return e.token == token; });
        if (it != m_entries.end())
            it->ownerConnection = c;
    }
    return token;
}

void NotificationCenter::removeObserver(Token token)
{
    QMetaObject::Connection connection;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [token](const Entry &e) { return e.token == token; });
        if (it == m_entries.end())
            return;
        connection = it->ownerConnection;
        m_entries.erase(it);
    }
    // Disconnected after the lock is released. Without an owner the connection is a default one,
    // and this does nothing.
    QObject::disconnect(connection);
}

bool NotificationCenter::isRegistered(Token token) const
{
    // Takes the mutex itself, which is not recursive, so a caller must not hold it.
    std::lock_guard lock(m_mutex);
    return std::any_of(m_entries.begin(), m_entries.end(), [token](const Entry &e) { return e.token == token; });
}

void NotificationCenter::post(const QString &name, QObject *object, const QVariantMap &userInfo)
{
    // Work on a copy: observers may add or remove observers while they run.
    std::vector<std::pair<Token, std::shared_ptr<Observer>>> targets;
    {
        std::lock_guard lock(m_mutex);
        for (const Entry &e : m_entries) {
            // An owned entry whose owner is already gone is skipped, even if its removal has not
            // run yet. The shared pointer copied here keeps the function alive while it runs, even
            // when it removes itself.
            if (e.name == name && (!e.owned || e.owner))
                targets.emplace_back(e.token, e.observer);
        }
    }
    const Notification notification{name, object, userInfo};
    for (const auto &[token, observer] : targets) {
        // One removed by an earlier observer of this same post does not run.
        if (isRegistered(token))
            (*observer)(notification);
    }
}

void NotificationCenter::postOnMain(const QString &name, QObject *object, const QVariantMap &userInfo)
{
    // Without an application object there is no main event loop to deliver to, so the post is
    // dropped.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    const QPointer<QObject> guard(object);
    QMetaObject::invokeMethod(app, [this, name, guard, userInfo] { post(name, guard.data(), userInfo); },
                              Qt::QueuedConnection);
}

#include "moc_NotificationCenter.cpp"
