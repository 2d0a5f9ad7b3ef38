#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

class QObject;

// One change to halvornd's configuration followed by config/save, as the
// settings tabs and sheets send it. Blocks, so callers run it off the GUI
// thread. The outcome carries halvornd's reply data, or the reason it
// refused (empty when it did not answer).
struct ConfigWrite
{
    bool ok = false;
    QJsonObject data;
    QString error;
    // A request went out and no answer came: halvornd may still apply it.
    bool unanswered = false;

    // config/<cmd> with `params`; when halvornd accepts it, config/save.
    // A refused save counts as a failure: the change is not on disk. After a
    // saved change the data layer's cache is emptied and the screens reload.
    static ConfigWrite send(const QString &cmd, const QJsonObject &params);
    // Runs `write` on a worker thread and hands its outcome to `done` on the
    // main thread, unless `context` has gone by then. Call on the main thread.
    // The write's requests carry the ids of `context`'s current action, so
    // that sending the same change again after a time-out does not apply it
    // twice; a success starts a new action.
    static void inBackground(QObject *context, std::function<ConfigWrite()> write,
                             std::function<void(const ConfigWrite &)> done);
    // send() in the background, the same way.
    static void sendInBackground(QObject *context, const QString &cmd, const QJsonObject &params,
                                 std::function<void(const ConfigWrite &)> done);
    // The error text a sheet or tab shows for a failed write.
    QString message() const;
};
