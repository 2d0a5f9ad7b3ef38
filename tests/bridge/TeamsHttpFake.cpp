/*
 * Plays a small HTTP/1.1 server on the loopback address for the tests. One thread accepts
 * connections, and each connection gets its own thread, which reads one request, records it, looks
 * up the answer and closes. The tests set answers and read the recorded requests from their own
 * threads, so a mutex guards both. The waiting loops wake every 20 ms to look at the stop flag, so
 * the destructor can join the threads.
 */
#include "TeamsHttpFake.h"

#include <QUrl>
#include <QUrlQuery>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

QMap<QString, QString> TeamsHttpFake::Request::form() const
{
    QMap<QString, QString> fields;
    // Splits before decoding, so an encoded "&" or "=" stays in its value: "a=1%262&b" gives a =
    // "1&2". The "b" is dropped for want of "=", and a repeated name keeps its last value.
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals < 0)
            continue;
        fields.insert(QUrl::fromPercentEncoding(pair.left(equals)), QUrl::fromPercentEncoding(pair.mid(equals + 1)));
    }
    return fields;
}

TeamsHttpFake::TeamsHttpFake()
{
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays 0, so the system picks a free one; getsockname below reads which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listenFd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    ::listen(m_listenFd, 16);
    socklen_t length = sizeof address;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&address), &length);
    m_port = ntohs(address.sin_port);
    m_acceptor = std::thread([this] { acceptLoop(); });
}

TeamsHttpFake::~TeamsHttpFake()
{
    m_stopping = true;
    // The acceptor is the only thread that adds to m_workers, so it must have ended before the
    // workers are joined.
    m_acceptor.join();
    for (std::thread &worker : m_workers)
        worker.join();
    ::close(m_listenFd);
}

QString TeamsHttpFake::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void TeamsHttpFake::on(const QByteArray &method, const QByteArray &path, const QList<Response> &responses)
{
    std::lock_guard lock(m_mutex);
    m_routes.insert(method + ' ' + path, responses);
}

QList<TeamsHttpFake::Request> TeamsHttpFake::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

QList<TeamsHttpFake::Request> TeamsHttpFake::requestsTo(const QByteArray &path) const
{
    QList<Request> matching;
    for (const Request &request : requests())
        if (request.path == path)
            matching.append(request);
    return matching;
}

void TeamsHttpFake::acceptLoop()
{
    while (!m_stopping) {
        pollfd waiting{m_listenFd, POLLIN, 0};
        if (::poll(&waiting, 1, 20) <= 0)
            continue;
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0)
            m_workers.emplace_back([this, fd] { serve(fd); });
    }
}

void TeamsHttpFake::serve(int fd)
{
    QByteArray data;
    Request request;
    qsizetype headerEnd = -1;
    qsizetype length = 0;
    char buffer[4096];
    while (!m_stopping) {
        // The four extra bytes are the blank line: with the header ending at 100 and a
        // Content-Length of 5, reading stops at 109 bytes. Without a length, 0 applies and the
        // body is empty.
        if (headerEnd >= 0 && data.size() >= headerEnd + 4 + length)
            break;
        pollfd waiting{fd, POLLIN, 0};
        if (::poll(&waiting, 1, 20) <= 0)
            continue;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        data.append(buffer, n);
        if (headerEnd < 0 && (headerEnd = data.indexOf("\r\n\r\n")) >= 0) {
            const QList<QByteArray> lines = data.left(headerEnd).split('\n');
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            request.path = request.target.left(request.target.indexOf('?') >= 0 ? request.target.indexOf('?') : request.target.size());
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const qsizetype colon = lines[i].indexOf(':');
                if (colon > 0)
                    request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
            }
            length = request.headers.value("content-length").toLongLong();
        }
    }
    if (headerEnd >= 0) {
        request.body = data.mid(headerEnd + 4, length);
        // respond() records the request before the delay or the hang, so a test can see a request
        // that has no answer yet.
        const Response response = respond(request);
        std::this_thread::sleep_for(std::chrono::milliseconds(response.delayMs));
        while (response.hang && !m_stopping)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // A hanging connection gets no reply even when the server stops; it is only closed.
        if (!response.hang) {
            const QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + " X\r\n"
                "Content-Type: application/json\r\nConnection: close\r\nContent-Length: "
                + QByteArray::number(response.body.size()) + "\r\n\r\n" + response.body;
            // One send may take only part of the reply, hence the loop. MSG_NOSIGNAL keeps a
            // client that has gone away from ending the test program with SIGPIPE.
            for (qsizetype done = 0; done < reply.size();) {
                const ssize_t n = ::send(fd, reply.constData() + done, size_t(reply.size() - done), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                done += n;
            }
        }
    }
    ::close(fd);
}

TeamsHttpFake::Response TeamsHttpFake::respond(const Request &request)
{
    std::lock_guard lock(m_mutex);
    m_requests.append(request);
    auto route = m_routes.find(request.method + ' ' + request.path);
    if (route == m_routes.end() || route->isEmpty())
        return {R"({"error":{"code":"NotFound","message":"no such route"}})", 404, false};
    // Answers are used up in order, but the last one stays: with A and B set, three requests get
    // A, B, B.
    return route->size() > 1 ? route->takeFirst() : route->first();
}
