#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class QObject;

// The writes of one user action (a form's Create, a settings change), kept
// recognisable across the user's retries of that action. While a scope is
// open on a thread, every request sent to halvornd from that thread carries
// a "request_id" made of the action's key, the request's place in the action
// and its content. The same action sent again after a time-out repeats the
// ids, and halvornd answers a repeat with the first outcome instead of
// making the change twice; changed input makes new ids.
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

    // A new key, for an action not tried before.
    static QString newKey();
    // The key of the action `owner` (a form) sends: the same one until
    // actionSucceeded() is called for it, so that its retries repeat.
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
    int m_sent = 0;
    bool m_unanswered = false;
    HalvornWriteScope *m_outer = nullptr;
};
