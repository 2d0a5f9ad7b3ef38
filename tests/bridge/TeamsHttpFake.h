#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

// A small HTTP/1.1 server on 127.0.0.1 for the Teams tests: it stands in for
// the identity platform and Microsoft Graph, answers each request from a
// table of routes and records what it received. One connection per request.
class TeamsHttpFake
{
public:
    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query, as sent
        QByteArray path;   // without the query
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;

        // A form body's fields, decoded.
        QMap<QString, QString> form() const;
    };

    struct Response
    {
        QByteArray body;
        int status = 200;
        bool hang = false; // never answer (until the server stops)
        int delayMs = 0;   // answer after this long
    };

    TeamsHttpFake();
    ~TeamsHttpFake();

    QString baseUrl() const;
    // Answers `method path` with the responses in turn, the last one again
    // once the others are used. Unknown routes get a Graph error object.
    void on(const QByteArray &method, const QByteArray &path, const QList<Response> &responses);
    QList<Request> requests() const;
    QList<Request> requestsTo(const QByteArray &path) const;

private:
    void acceptLoop();
    void serve(int fd);
    Response respond(const Request &request);

    int m_listenFd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stopping{false};
    mutable std::mutex m_mutex;
    QMap<QByteArray, QList<Response>> m_routes;
    QList<Request> m_requests;
    std::vector<std::thread> m_workers;
    std::thread m_acceptor;
};
