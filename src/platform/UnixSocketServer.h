#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <sys/types.h>
#include <thread>
#include <vector>

struct pollfd;
class ListenBacklog;

// Settings of a UnixSocketServer (UnixSocketServer::Options).
struct UnixSocketServerOptions
{
    qsizetype maxRequestBytes = 8 * 1024 * 1024;
    int workerThreads = 8;
    // Most descriptors one handler holds open at once (the files it reads,
    // a folder it lists): the connections leave that many for each worker.
    int descriptorsPerRequest = 4;
    // Most handlers that may wait at once for something other than their
    // client (handlerWaits) without holding a worker from the others. A
    // thread is made at start for each, beside the workers (fewer when the
    // descriptor limit leaves little room: each thread holds one for its
    // wake-up); see waitingRoom().
    int waitingHandlers = 0;
    // Longest wait for the next chunk of a request, and for the whole of it;
    // readTimeout also bounds each wait for a reader to take more of a reply.
    std::chrono::milliseconds readTimeout{10000};
    std::chrono::milliseconds requestTimeout{30000};
    // Whether a request is whole, decided as its bytes arrive: `completion`
    // makes one test per connection, which is given every chunk once, as it
    // arrives (`soFar` holds all bytes so far, the new chunk starts at
    // `from`), so it can keep its own state and look at each byte once. By
    // default a request ends at its first line feed. End of stream ends any
    // request.
    using CompletionTest = std::function<bool(const QByteArray &soFar, qsizetype from)>;
    std::function<CompletionTest()> completion;
    // Sent when a request exceeds the cap / a time limit; empty: just close.
    std::function<QByteArray()> oversizeReply;
    std::function<QByteArray()> timeoutReply;
    // Sent to a connection refused because every descriptor is taken (the
    // reply line goes out before the request is read), so that its client
    // hears why; empty: just close.
    std::function<QByteArray()> refusedReply;
    // Receives warnings (refused peers); by default they go to the system log.
    std::function<void(const QString &message)> warn;
    // The folder holding the socket must be ours; group and other access
    // to it is removed. Turn off only for a folder we do not own on purpose.
    bool secureParent = true;
    // Called on the acceptor thread when the socket file has gone or was
    // replaced while serving (a cleaner removed its folder): true to make
    // the folder and the socket again and serve on (the default), false to
    // stop accepting for good (the process is about to end).
    std::function<bool()> socketLost;
    // Whether the process is stopping: start() then stops making the worker
    // threads (see KeptThreads), which on a busy machine can take longer
    // than a stop may, and makes no acceptor either (nothing is served; stop()
    // ends the server as usual). Empty: never.
    std::function<bool()> stopping;
};

// The daemons' request socket: one request per connection, one reply, close.
// An acceptor thread takes connections, checks the peer's uid, reads every
// connection's request as its bytes arrive (a connection that sends nothing
// costs no worker) and writes every reply as its reader takes it (a client
// that reads slowly or not at all costs no worker either); each complete
// request goes to a worker pool, where only the handler runs. A reply is
// given up when its reader has taken nothing of it for `readTimeout`:
// progress is what leaves the socket's queue, not whether the socket is
// writable again (which, on a Unix socket, needs most of its buffer drained).
class UnixSocketServer
{
public:
    using Handler = std::function<QByteArray(const QByteArray &request)>;
    // A reply made of pieces, sent one after the other as they are: a large
    // reply assembled from kept parts is never copied into one buffer.
    using PiecewiseHandler = std::function<QList<QByteArray>(const QByteArray &request)>;

    using Options = UnixSocketServerOptions;

    enum class StartFailure { None, AlreadyServing, NotASocket, Directory, Socket, Bind, Listen };

    UnixSocketServer(QString socketPath, Handler handler, Options options = {});
    UnixSocketServer(QString socketPath, PiecewiseHandler handler, Options options = {});
    ~UnixSocketServer();
    UnixSocketServer(const UnixSocketServer &) = delete;
    UnixSocketServer &operator=(const UnixSocketServer &) = delete;

    // Creates the socket's folder with mode 0700 when missing, replaces a
    // stale socket (one nobody answers on), binds so that the socket is 0600
    // from its first moment, listens and starts accepting. Anything at the
    // path that is not a socket is left alone and start fails.
    bool start(QString *error = nullptr);
    // Why the last start failed (AlreadyServing: another server answers there).
    StartFailure startFailure() const { return m_startFailure; }

    // Stops accepting, abandons requests still being read, waits for running
    // handlers and removes the socket file if it is still the one we made.
    // Idle workers are not woken to end here: each would have to be
    // scheduled in turn, dozens of wake-ups that on a busy machine take
    // longer than a stop may. They end with the server (its destructor) or
    // with the process, holding nothing.
    void stop();
    // Removes the socket file when it is still the one this server made (a
    // newer server may have replaced it); for a process ending without stop().
    // Any thread, also while start() runs: a socket bound by then is removed.
    void removeSocketFile() const;

    bool isRunning() const { return m_listenFd >= 0; }

    // Called by a handler (on a worker) around a long wait for something
    // other than its client, such as the first scan: another worker may run
    // meanwhile, so that requests that need no such wait are never held up
    // by those that do.
    // A waiting handler lets go of its worker for one of the threads made
    // for waiting (no thread is made then: a thread made when the clients
    // hold every descriptor would end the process). At most waitingRoom()
    // handlers should wait at once; beyond that the others have fewer
    // workers while they do.
    void handlerWaits() { m_running.release(); }
    void handlerResumes() { m_running.acquire(); }
    // How many handlers may wait at once without holding a worker.
    int waitingRoom() const { return m_waitingRoom; }
    QString socketPath() const { return m_socketPath; }

    // Whether something accepts connections on the socket at `path`.
    static bool isServing(const QString &path);

private:
    bool fail(StartFailure failure, const QString &message, QString *error);
    bool prepareParent(QString *error);
    // Makes the socket's folder (prepareParent) and clears the path for a
    // bind: a stale socket (nobody answers on it) is removed; another
    // server's, or anything that is not a socket, fails.
    bool checkPath(QString *error);
    // The stop and wake pipes of the acceptor.
    bool makePipes(QString *error);
    void closePipes();
    struct Incoming
    {
        int fd = -1;
        QByteArray request;
        Options::CompletionTest complete;
        std::chrono::steady_clock::time_point started;
        std::chrono::steady_clock::time_point lastChunk;
        std::chrono::milliseconds readTimeout{0};
        std::chrono::milliseconds requestTimeout{0};
        std::chrono::steady_clock::time_point deadline() const
        {
            return std::min(lastChunk + readTimeout, started + requestTimeout);
        }
    };

    // A reply on its way to its reader.
    struct Outgoing
    {
        int fd = -1;
        QList<QByteArray> pieces;
        qsizetype piece = 0;   // first piece not wholly sent
        qsizetype offset = 0;  // bytes of it already sent
        int queued = -1;       // bytes the reader had not taken at the last look
        std::chrono::steady_clock::time_point deadline;
        // When the socket first took no more of it, and whether its reader
        // has taken any of it since (a reader that never reads has not).
        std::chrono::steady_clock::time_point blockedSince = std::chrono::steady_clock::time_point::max();
        bool taken = false;
    };

    void acceptLoop();
    // The steps of one turn of acceptLoop. planTurn: follows the socket file
    // and the descriptor limit, refuses what waits beyond the backlog and
    // fills the poll set; the poll timeout.
    int planTurn(std::vector<Incoming> &incoming, std::vector<Outgoing> &outgoing, std::vector<pollfd> &fds,
                 std::chrono::steady_clock::time_point acceptPausedUntil);
    // Whether the poll set fits the descriptor limit in force; when it does
    // not, connections are closed (Shed: plan the turn again) or, with none
    // left to close, a stop is waited for a moment (Stopping: it came).
    enum class PollRoom { Fits, Shed, Stopping };
    PollRoom makePollFit(std::vector<Incoming> &incoming, std::vector<Outgoing> &outgoing,
                         const std::vector<pollfd> &fds);
    // Moves every connection on by what poll found: replies, requests, the
    // workers' new replies and a waiting connection.
    void serveTurn(std::vector<Incoming> &incoming, std::vector<Outgoing> &outgoing, const std::vector<pollfd> &fds,
                   std::chrono::steady_clock::time_point &acceptPausedUntil);
    // Takes a waiting connection when there is room for it (see acceptOne);
    // false when not even a refusal was possible (accepting pauses).
    bool acceptWaiting(std::vector<Incoming> &incoming, std::vector<Outgoing> &outgoing);
    // Binds and listens on the socket path (making its folder, replacing a
    // stale socket; see start()); the listening descriptor, or -1 with the
    // failure set.
    int listenOnPath(QString *error);
    // Whether the socket file at the path is still the one this server made.
    bool socketFileIsOurs() const;
    // Every second: when the socket file is gone or replaced (a cleaner
    // removed its folder), asks socketLost and makes the socket again.
    void keepSocketFile(std::chrono::steady_clock::time_point now);
    // The connections open: those the acceptor holds, those at a worker and
    // the replies waiting for the acceptor.
    size_t openConnections(size_t acceptorHolds);
    // The descriptors to poll (listening socket, stop and wake pipes, then
    // `incoming`, then `outgoing`); the poll timeout, -1 for none.
    int fillPollSet(std::vector<pollfd> &fds, const std::vector<Incoming> &incoming,
                    const std::vector<Outgoing> &outgoing, bool accepting,
                    std::chrono::steady_clock::time_point acceptPausedUntil) const;
    // Moves each reply or request on by what poll found (`polled`: their
    // entries, in order); what is done, given up or handed on leaves the list.
    void sendReplies(std::vector<Outgoing> &outgoing, const pollfd *polled, std::chrono::steady_clock::time_point now);
    void readRequests(std::vector<Incoming> &incoming, const pollfd *polled, std::chrono::steady_clock::time_point now);
    // Takes the replies queued for the acceptor and sends what goes at once.
    void takeReadyReplies(std::vector<Outgoing> &outgoing);
    // Makes every worker thread at the start (see the source).
    void startWorkers();
    // Sets how many connections (being read, handled or answered) may be
    // open at once from the descriptor limit and what the process holds
    // besides its `connections` (see DescriptorBudget).
    void shareDescriptors(size_t connections);
    // Accepts one waiting connection into `incoming`. When the descriptors
    // run out, the oldest connection still sending its request is closed to
    // make room, else the waiting one is refused with the help of the reserve
    // descriptor; false when not even that was possible (accepting pauses).
    bool acceptOne(std::vector<Incoming> &incoming);
    // Closes the connection of `incoming` that has waited longest for its
    // request (one that sent nothing yet first); false when there is none.
    bool dropOldestIdle(std::vector<Incoming> &incoming);
    // Counts the share again when the descriptor limit changed while we run
    // (prlimit), and closes the connections a lowered one leaves no room for;
    // the limit in force.
    long followLimit(std::vector<Incoming> &incoming, std::vector<Outgoing> &outgoing);
    // Closes up to `count` connections after the descriptor limit was
    // lowered: `idleOnly`, those that cost their clients nothing (sent
    // nothing yet, or took none of their reply); else any, as poll() cannot
    // take more descriptors than the limit.
    void shedConnections(std::vector<Incoming> &incoming, std::vector<Outgoing> &outgoing, size_t count, bool idleOnly);
    // Tells a connection refused for want of descriptors why (refusedReply).
    void refuse(int fd) const;
    // Takes the oldest waiting connection and refuses it, with the help of
    // the reserve descriptor when no other is free; false when none could be
    // taken.
    bool refuseWaiting();
    // At the cap: refuses the oldest waiting connections beyond what the
    // open ones clear in about half a second (see the source).
    void refuseBeyondBacklog();
    // The bytes of unfinished requests the acceptor may hold at once, and
    // whether a connection may be read now (see the source).
    qsizetype requestBudget() const;
    bool mayRead(const Incoming &connection) const;
    // Counts the bytes held for unfinished requests and gives what those
    // that left freed back to the system.
    void giveBackRequestMemory(const std::vector<Incoming> &incoming);
    // Reads what has arrived; false when the connection left the reader
    // (handed to a worker, refused or closed).
    bool readSome(Incoming &connection);
    void handOn(int fd, QByteArray request);
    // Hands a reply to the acceptor thread, which writes it (any thread;
    // `fromWorker`: a handler's reply, whose connection stops counting as
    // being handled).
    void queueReply(int fd, QList<QByteArray> pieces, bool fromWorker = false);
    // Writes what the socket takes now; false when the reply is done or
    // given up (the connection is then closed).
    bool sendSome(Outgoing &reply);
    // At a reply's deadline: true (and a new deadline) when its reader took
    // some of it since the last look.
    bool readerTookSome(Outgoing &reply);
    // When a connection waits and every other one is taken: the reply whose
    // reader has taken none of it for longest (at least untakenGrace) is
    // given up to make room; false when there is none. A client that never
    // reads then holds a connection only while nobody else needs it.
    bool giveUpUntakenReply(std::vector<Outgoing> &outgoing, std::chrono::steady_clock::time_point now);
    // When the first reply whose reader has taken nothing may be given up
    // (time_point::max() when there is none).
    static std::chrono::steady_clock::time_point firstUntakenDue(const std::vector<Outgoing> &outgoing);
    void warn(const QString &message) const;

    QString m_socketPath;
    PiecewiseHandler m_handler;
    Options m_options;
    StartFailure m_startFailure = StartFailure::None;
    // Replaced by the acceptor when it makes the socket again (see
    // keepSocketFile), read by any thread.
    std::atomic<int> m_listenFd{-1};
    // The acceptor's: when it looks at the socket file next, and whether it
    // was told to leave a lost socket for good.
    std::chrono::steady_clock::time_point m_nextSocketCheck{};
    bool m_socketGivenUp = false;
    std::chrono::steady_clock::time_point m_lastRebindWarning{};
    int m_stopPipe[2] = {-1, -1};
    int m_wakePipe[2] = {-1, -1};
    // Held open so that a connection can still be accepted (and refused)
    // when every other descriptor is taken. Opened before the threads are
    // made, so that its number is low: under a limit lowered below what the
    // process holds, only a number beneath it is any use.
    int m_reserveFd = -1;
    // Counts the connections waiting in the backlog (opened with the reserve).
    std::unique_ptr<ListenBacklog> m_backlog;
    std::chrono::steady_clock::time_point m_nextBacklogLook{};
    std::chrono::steady_clock::time_point m_lastBacklogWarning{};
    // Connections handed to a worker whose reply the acceptor has not taken yet.
    std::atomic<size_t> m_handling{0};
    // The acceptor's: bytes held for unfinished requests, and those they
    // freed since memory was last given back (see giveBackRequestMemory).
    qsizetype m_requestBytes = 0;
    qsizetype m_freedRequestBytes = 0;
    std::chrono::steady_clock::time_point m_lastTrim{};
    size_t m_connectionCap = 0; // 0 until the acceptor first counts
    long m_limitSeen = -2;      // the descriptor limit the cap was counted for
    std::chrono::steady_clock::time_point m_lastShortageWarning{};
    std::mutex m_readyMutex;
    QList<Outgoing> m_ready; // replies made by the workers, not yet taken by the acceptor
    // The socket file this server made; guarded by m_socketFileMutex, which
    // start() holds from the bind until they are known.
    mutable std::mutex m_socketFileMutex;
    dev_t m_socketDev = 0;
    ino_t m_socketIno = 0;
    std::thread m_acceptor;
    // Requests handed to the pool whose handler has not returned and queued
    // its reply yet: what stop() waits for. Declared before the pool, which
    // outlives a worker's last notify.
    std::mutex m_handlersMutex;
    std::condition_variable m_handlersDone;
    int m_handlers = 0;
    // Workers and the threads for waiting handlers, all made at start; at
    // most workerThreads of them run handlers at once (m_running), the rest
    // stand by for handlers that wait.
    QThreadPool m_pool;
    // The one thread that runs requests over largeRequest bytes. The copies
    // such a request makes while it is read and parsed grow the malloc arena
    // of the thread that handles it, and what is free at the top of a
    // thread's arena stays with it (malloc_trim does not reach it, and a
    // daemon may keep freed memory for reuse): on one thread they take one
    // arena's room, reused by the next, instead of each arena's in turn.
    QThreadPool m_largePool;
    std::counting_semaphore<> m_running{0};
    int m_waitingRoom = 0;
    bool m_workersMade = false;
    std::mutex m_stopMutex;
};
