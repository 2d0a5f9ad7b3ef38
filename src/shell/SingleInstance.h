#pragma once

#include <QObject>
#include <QString>
#include <chrono>

class QLocalServer;
class QTimer;

// One Tarsel per user. The instance that holds an exclusive lock (flock) on
// ~/.cache/tarsel/tarsel.lock owns the instance socket beside it (folder
// mode 0700, socket 0600) and answers "reopen" requests there; the lock is
// released by the kernel when that process ends, however it ends. A later
// start that finds the lock held asks the owner to reopen and exits; it never
// takes the socket over while the owner lives, however long the owner takes
// to answer. A peer of another user is refused.
//
// A cleaner may remove the folder while the owner runs: the owner looks
// every second, as the daemons do for theirs, and makes the folder,
// the lock file and the socket again, so that later starts still find it.
// When another start took the new lock first, this instance is no longer the
// one and says so (instanceTakenOver), leaving the other's socket alone.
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
    // While listening: makes the folder, the lock file and the socket again
    // where they are gone or another file took their place. Run every
    // second; callable at any time.
    void keepLockAndSocket();

Q_SIGNALS:
    void reopenRequested();
    // Another process holds the lock made again after the folder went (it
    // started before this one could make it): that one is the instance now.
    void instanceTakenOver(qint64 ownerPid);

private:
    void onConnection();
    // Whether the lock file at its path is the one this object holds.
    bool lockFileIsOurs() const;
    bool socketFileIsOurs() const;
    // Binds a new socket beside the path and moves it there, so that no
    // instant finds the path without a socket and closing the server never
    // removes a file at the path (which may be another instance's by then).
    int bindSocket(QString *error);
    void removeOwnSocketFile();

    QString m_socketPath;
    QLocalServer *m_server = nullptr;
    QTimer *m_keepTimer = nullptr;
    int m_lockFd = -1;
    bool m_lockUnavailable = false; // the lock file could not be opened
    bool m_takenOver = false;
    bool m_socketWarned = false; // the socket could not be made again, said once
    // The socket file this object put at the path.
    quint64 m_socketDevice = 0;
    quint64 m_socketInode = 0;
};
