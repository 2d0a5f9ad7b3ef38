#pragma once

#include "platform/Notification.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <mutex>
#include <vector>

// The process-wide notification bus. Observers register for a name and are
// removed with their owner or by their token.
class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    using Token = quint64;
    using Observer = std::function<void(const Notification &)>;

    static NotificationCenter &instance();

    // Runs the observers of `name` synchronously on the posting thread.
    void post(const QString &name, QObject *object = nullptr, const QVariantMap &userInfo = {});
    // Queues the post to the main thread. When `object` is destroyed before
    // the delivery, the observers get a null object instead of a stale one.
    void postOnMain(const QString &name, QObject *object = nullptr, const QVariantMap &userInfo = {});

    // Registers `observer` for `name`. It is removed when `owner` is destroyed
    // (and never runs after that); a null owner keeps it until removeObserver.
    Token observe(const QString &name, QObject *owner, Observer observer);
    void removeObserver(Token token);

private:
    struct Entry
    {
        Token token;
        QString name;
        bool owned;
        QPointer<QObject> owner;
        QMetaObject::Connection ownerConnection;
        std::shared_ptr<Observer> observer;
    };

    NotificationCenter() = default;
    bool isRegistered(Token token) const;

    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
    Token m_nextToken = 1;
};
