#pragma once

#include <QByteArray>
#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

// Clients that misbehave against a daemon's socket, the way a hung or
// hostile program would, until the object ends:
// - `nonReaders` clients send `request` and never read the reply;
// - `slowReaders` clients send `request` and take the reply one byte per read;
// - one client sends `dribbleHead` and then more of the same line in small
//   chunks, never ending it, up to `dribbleBytes` in all.
// Each client that reads or writes runs on its own thread.
class HostileClients
{
public:
    struct Setup
    {
        QString socketPath;
        QByteArray request;   // one line, newline included
        int nonReaders = 12;
        int slowReaders = 16;
        QByteArray dribbleHead;
        qsizetype dribbleBytes = 0;
    };

    explicit HostileClients(Setup setup);
    ~HostileClients();
    HostileClients(const HostileClients &) = delete;
    HostileClients &operator=(const HostileClients &) = delete;

    // True once the daemon has started writing to every non-reader, every
    // slow reader has taken its first byte and the unfinished line has
    // reached a quarter of its length; false when that takes longer than
    // `timeout` (failures() says what did not happen).
    bool waitUntilEngaged(std::chrono::milliseconds timeout);
    QString failures() const;

    qsizetype dribbled() const { return m_dribbled.load(); }
    qint64 slowBytesRead() const { return m_slowBytes.load(); }

private:
    void slowRead(int fd);
    void dribble(int fd);

    Setup m_setup;
    std::vector<int> m_nonReaders;
    std::vector<int> m_slowReaders;
    int m_dribbler = -1;
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_slowStarted{0};
    std::atomic<qint64> m_slowBytes{0};
    std::atomic<qsizetype> m_dribbled{0};
    int m_connectFailures = 0;
};
