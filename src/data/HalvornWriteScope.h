#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>

class QObject;

// The writes of one user action (a form's Create, a settings change), kept
// recognisable across the user's retries of that action. While a scope is
// open on a thread, every request sent to halvornd or halvorn-bridge from
// that thread carries a "request_id" made of the action's key, the request's
// content and how many requests of that same content the action sent before
// it. The same action sent again after a time-out repeats the ids, also when
// the retry leaves out the steps that were answered the first time, and the
// daemon answers a repeat with the first outcome instead of making the
// change twice; changed input makes new ids.
class HalvornWriteScope
{
public:
    explicit HalvornWriteScope(QString key);
    ~HalvornWriteScope();
    HalvornWriteScope(const HalvornWriteScope &) = delete;
    HalvornWriteScope &operator=(const HalvornWriteScope &) = delete;

    // A request of this scope went out and no answer came back (a time-out,
    // the connection lost after sending): halvornd may still carry it out.
    bool unanswered() const { return m_unanswered; }

    // Suspends the calling thread's scope while it lives: a read sent
    // meanwhile carries no id (halvornd must not answer it from memory with
    // what an earlier try read) and does not count as a write left unanswered.
    class Outside
    {
    public:
        Outside();
        ~Outside();
        Outside(const Outside &) = delete;
        Outside &operator=(const Outside &) = delete;

    private:
        HalvornWriteScope *m_suspended;
    };

    // A new key, for an action not tried before.
    static QString newKey();
    // The key of the action `owner` (a form) sends: the same one until
    // actionSucceeded() is called for it, so that its retries repeat. Call
    // it too when the action's changes were undone: sent again, they are
    // to be made again.
    static QString keyOf(QObject *owner);
    static void actionSucceeded(QObject *owner);

    // Adds the calling thread's next "request_id" to a request envelope;
    // nothing outside a scope.
    static void stamp(QJsonObject &envelope);
    // Tells the calling thread's scope that a request went unanswered.
    static void noteUnanswered();
    // The key of the calling thread's scope; empty outside one. A write
    // queued to another thread takes it along and opens a scope of it there.
    static QString currentKey();

private:
    QString m_key;
    QHash<QByteArray, int> m_sent; // requests sent, by content digest
    bool m_unanswered = false;
    HalvornWriteScope *m_outer = nullptr;
};
