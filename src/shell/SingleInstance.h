#pragma once

#include <QObject>
#include <QString>
#include <chrono>

class QLocalServer;

// One Tarsel per user: the first instance listens on a local socket in the
// user's cache folder (~/.cache/tarsel, mode 0700; socket 0600); a second
// start asks it to reopen and exits. A peer of another user is refused.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(QString socketPath = defaultSocketPath(), QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString defaultSocketPath();

    // Asks a running instance to reopen; true when one answered.
    bool askRunningInstanceToReopen(std::chrono::milliseconds timeout = std::chrono::seconds(3)) const;
    // Starts listening (replacing a stale socket nobody answers on).
    bool listen(QString *error = nullptr);

Q_SIGNALS:
    void reopenRequested();

private:
    void onConnection();

    QString m_socketPath;
    QLocalServer *m_server = nullptr;
};
