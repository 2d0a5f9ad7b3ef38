#pragma once

#include <QObject>
#include <QString>
#include <chrono>

class QLocalServer;

// One Tarsel per user. The instance that holds an exclusive lock (flock) on
// ~/.cache/tarsel/tarsel.lock owns the instance socket beside it (folder
// mode 0700, socket 0600) and answers "reopen" requests there; the lock is
// released by the kernel when that process ends, however it ends. A later
// start that finds the lock held asks the owner to reopen and exits; it never
// takes the socket over while the owner lives, however long the owner takes
// to answer. A peer of another user is refused.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Owner,       // this process holds the lock and listens
        Reopened,    // the running instance answered
        OwnerSilent, // the running instance lives but did not answer in time
        Failed,      // the lock or the socket could not be set up
    };

    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString defaultSocketPath();
    // How long a start waits for a running instance: 10 s, or the number of
    // milliseconds in TARSEL_INSTANCE_WAIT_MS.
    static std::chrono::milliseconds defaultWait();

    // Becomes the instance, or asks the running one to reopen, waiting up to
    // `wait` for it. Takes the lock whenever it comes free during the wait
    // (the owner ended). `message` gets a text for the user on OwnerSilent
    // and Failed.
    Outcome start(std::chrono::milliseconds wait, QString *message = nullptr);

    // Takes the lock without waiting; true when this object holds it.
    bool tryLock();
    bool holdsLock() const { return m_lockFd >= 0; }
    // Stops listening and lets go of the lock (before a restart).
    void release();
    // The process id the lock's holder wrote into the lock file; 0 if none.
    qint64 ownerPid() const;
    QString lockPath() const;

    // Asks a running instance to reopen; true when one answered in time.
    bool askRunningInstanceToReopen(std::chrono::milliseconds timeout = std::chrono::seconds(3)) const;
    // Listens on the socket, replacing a file left by an earlier owner.
    // Only while holding the lock.
    bool listen(QString *error = nullptr);

Q_SIGNALS:
    void reopenRequested();

private:
    void onConnection();

    QString m_socketPath;
    QLocalServer *m_server = nullptr;
    int m_lockFd = -1;
    bool m_lockUnavailable = false; // the lock file could not be opened
};
