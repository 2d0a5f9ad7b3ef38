/*
 * Carries IMAP commands over a connection that libcurl opens, secures and logs in to, after which
 * the protocol is spoken here by hand. open() comes first: it sets the time budget and makes the
 * handle the other methods use. command() then sends one tagged line through sendAll() and
 * alternates between takeResponse(), which cuts whole responses from m_buffer, and fill(), which
 * adds received bytes to it. Both directions wait in waitSocket() when libcurl has nothing to do
 * yet, and a failure leaves its reason in m_error.
 */
#include "halvornd/mail/CurlImapTransport.h"

#include <curl/curl.h>

#include <QRegularExpression>

#include <mutex>
#include <poll.h>

namespace {
// A literal larger than this is not a header block: the server is broken.
constexpr qint64 maxLiteral = 64 * 1024 * 1024;

// Global setup must happen once per process, whichever thread makes the first transport; call_once
// holds back the others until it is done.
void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// An IPv6 address needs brackets in a URL, or its colons would read as the start of a port: "::1"
// becomes "[::1]", while "[::1]" and a plain host name stay as they are.
QString hostForUrl(const QString &host)
{
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        return QLatin1Char('[') + host + QLatin1Char(']');
    return host;
}
}

CurlImapTransport::CurlImapTransport()
{
    initialiseCurl();
}

CurlImapTransport::~CurlImapTransport()
{
    if (m_curl) {
        // Set by open() after a successful login, so a handle whose connection failed is just
        // freed.
        if (m_loggedIn) {
            // Polite goodbye; nothing is read back.
            const QByteArray bye = QByteArray("Z LOGOUT\r\n");
            size_t sent = 0;
            curl_easy_send(m_curl, bye.constData(), size_t(bye.size()), &sent);
        }
        curl_easy_cleanup(m_curl);
    }
}

// Keeps the last non-empty line the server sent during the login, because its own words explain a
// refusal better than libcurl's error code. libcurl calls this as a plain function, hence the
// object passed through `self`.
int CurlImapTransport::debugCallback(CURL *, int type, char *data, size_t size, void *self)
{
    // Only what the server sent: the client's lines carry the credentials.
    if (type != CURLINFO_HEADER_IN)
        return 0;
    const QList<QByteArray> lines = QByteArray(data, qsizetype(size)).split('\n');
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        // Drops the tag that libcurl chose: "A002 NO Login failed" is kept as "NO Login failed".
        // Untagged lines, starting with "* ", stay whole.
        if (!line.startsWith("* ") && line.indexOf(' ') > 0)
            line = line.mid(line.indexOf(' ') + 1);
        static_cast<CurlImapTransport *>(self)->m_lastServerLine = line.left(300);
    }
    return 0;
}

// One budget for the connection's whole life, counted from open() and not renewed by a command.
// Clamped to 0, as poll() would take a negative timeout as waiting without end.
qint64 CurlImapTransport::remainingMs() const
{
    return std::max<qint64>(0, m_totalMs - m_clock.elapsed());
}

bool CurlImapTransport::open(const ImapConnection::Settings &settings)
{
    m_clock.start();
    m_totalMs = settings.totalTimeout.count();
    m_curl = curl_easy_init();
    if (!m_curl) {
        m_error = QStringLiteral("cannot start an IMAP connection");
        return false;
    }
    CURLU *url = curl_url();
    const QByteArray host = hostForUrl(settings.host).toUtf8();
    const QByteArray port = QByteArray::number(settings.port);
    // "imaps" speaks TLS from the first byte; "imap" starts in plain text and may be raised by
    // STARTTLS, as CURLOPT_USE_SSL decides below.
    curl_url_set(url, CURLUPART_SCHEME, settings.useTls ? "imaps" : "imap", 0);
    const CURLUcode hostCode = curl_url_set(url, CURLUPART_HOST, host.constData(), 0);
    const CURLUcode portCode = curl_url_set(url, CURLUPART_PORT, port.constData(), 0);
    // The URL is not yet attached to the handle here, so it can be freed at once; the handle
    // itself is left to the destructor.
    if (hostCode != CURLUE_OK || portCode != CURLUE_OK || settings.host.isEmpty()) {
        curl_url_cleanup(url);
        m_error = QStringLiteral("Invalid IMAP server address: %1:%2").arg(settings.host).arg(settings.port);
        return false;
    }
    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray username = settings.username.toUtf8();
    QByteArray password = settings.password.toUtf8();
    const QByteArray caFile = qgetenv("SSL_CERT_FILE");

    curl_easy_setopt(m_curl, CURLOPT_CURLU, url);
    curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "imap,imaps");
    // Keeps libcurl from using signals for its timeouts, which would act on the whole process and
    // not just on this thread.
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    // Stops after the connection and login, leaving the socket to curl_easy_send() and
    // curl_easy_recv(), which work only on a handle set up this way.
    curl_easy_setopt(m_curl, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(m_curl, CURLOPT_USERNAME, username.constData());
    curl_easy_setopt(m_curl, CURLOPT_PASSWORD, password.constData());
    // A plain port needs STARTTLS unless the account allows a clear-text login.
    curl_easy_setopt(m_curl, CURLOPT_USE_SSL,
                     long(settings.useTls || !settings.allowCleartext ? CURLUSESSL_ALL : CURLUSESSL_TRY));
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without the variable libcurl uses its default certificate authorities.
    if (!caFile.isEmpty())
        curl_easy_setopt(m_curl, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT_MS, long(settings.connectTimeout.count()));
    curl_easy_setopt(m_curl, CURLOPT_TIMEOUT_MS, long(m_totalMs));
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(m_curl, CURLOPT_DEBUGFUNCTION, &CurlImapTransport::debugCallback);
    curl_easy_setopt(m_curl, CURLOPT_DEBUGDATA, this);
    // The debug callback is called only in verbose mode; it is switched off again after the login.
    curl_easy_setopt(m_curl, CURLOPT_VERBOSE, 1L);

    const CURLcode code = curl_easy_perform(m_curl);
    // libcurl keeps its own copies; ours is cleared and the options dropped.
    password.fill('\0');
    curl_easy_setopt(m_curl, CURLOPT_PASSWORD, "");
    // The buffer lives on this stack frame, so the handle must forget it before the method
    // returns. Its text can still be read below.
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(m_curl, CURLOPT_VERBOSE, 0L);
    // The handle borrows the URL instead of copying it, so it has to live until the transfer is
    // over.
    curl_url_cleanup(url);
    curl_easy_setopt(m_curl, CURLOPT_CURLU, nullptr);
    if (code == CURLE_OK) {
        m_loggedIn = true;
        return true;
    }

    const QString where = QStringLiteral("%1:%2").arg(settings.host).arg(settings.port);
    const QString detail = QString::fromUtf8(errorBuffer[0] ? errorBuffer : curl_easy_strerror(code));
    const QString server = QString::fromUtf8(m_lastServerLine);
    switch (code) {
    case CURLE_USE_SSL_FAILED:
        m_error = QStringLiteral("IMAP server %1 offers no TLS; a clear-text login is refused unless the account "
                                 "sets \"allow_insecure\": true in imap-accounts.json")
                      .arg(where);
        break;
    case CURLE_LOGIN_DENIED:
        // The server's own line is preferred, with libcurl's text for when none came.
        m_error = QStringLiteral("IMAP login to %1 failed: %2").arg(where, server.isEmpty() ? detail : server);
        break;
    case CURLE_OPERATION_TIMEDOUT:
        m_error = QStringLiteral("IMAP server %1 did not answer in time").arg(where);
        break;
    default:
        m_error = QStringLiteral("Cannot connect to IMAP server %1: %2").arg(where, detail);
        if (!server.isEmpty() && code != CURLE_COULDNT_CONNECT)
            m_error += QStringLiteral(" (%1)").arg(server);
        break;
    }
    return false;
}

// Called after CURLE_AGAIN. Waits until the socket is ready or the budget is used up; false means
// m_error is set and the caller gives up.
bool CurlImapTransport::waitSocket(bool forWrite)
{
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(m_curl, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK || socket == CURL_SOCKET_BAD) {
        m_error = QStringLiteral("The IMAP connection was closed");
        return false;
    }
    pollfd fd{socket, short(forWrite ? POLLOUT : POLLIN), 0};
    const qint64 wait = remainingMs();
    if (wait <= 0 || ::poll(&fd, 1, int(wait)) <= 0) {
        m_error = QStringLiteral("IMAP server did not answer in time");
        return false;
    }
    return true;
}

bool CurlImapTransport::sendAll(const QByteArray &bytes)
{
    qsizetype offset = 0;
    while (offset < bytes.size()) {
        size_t sent = 0;
        const CURLcode code = curl_easy_send(m_curl, bytes.constData() + offset, size_t(bytes.size() - offset), &sent);
        if (code == CURLE_AGAIN) {
            if (!waitSocket(true))
                return false;
            continue;
        }
        if (code != CURLE_OK) {
            m_error = QStringLiteral("IMAP connection failed: %1").arg(QString::fromUtf8(curl_easy_strerror(code)));
            return false;
        }
        // libcurl may take only part of the bytes; the next round sends from where it stopped.
        offset += qsizetype(sent);
    }
    return true;
}

// Adds at least one byte to m_buffer when it returns true, so a caller that loops on it makes
// progress.
bool CurlImapTransport::fill()
{
    for (;;) {
        char chunk[16384];
        size_t received = 0;
        const CURLcode code = curl_easy_recv(m_curl, chunk, sizeof chunk, &received);
        if (code == CURLE_AGAIN) {
            if (!waitSocket(false))
                return false;
            continue;
        }
        if (code != CURLE_OK) {
            m_error = QStringLiteral("IMAP connection failed: %1").arg(QString::fromUtf8(curl_easy_strerror(code)));
            return false;
        }
        // Success with no bytes is how an orderly close by the peer shows.
        if (received == 0) {
            m_error = QStringLiteral("The IMAP server closed the connection");
            return false;
        }
        m_buffer.append(chunk, qsizetype(received));
        return true;
    }
}

// One whole response from the buffer: a line, and when it ends in a literal
// announcement {N}, the N bytes and the rest of the response after them.
std::optional<QByteArray> CurlImapTransport::takeResponse()
{
    // The "+" is the non-synchronising form, {N+}; the announcement counts only at the very end of
    // a line.
    static const QRegularExpression literal(QStringLiteral("\\{(\\d+)\\+?\\}$"));
    qsizetype from = 0;
    for (;;) {
        // Nothing is removed from the buffer until a response is complete, so after a nullopt the
        // next call scans it again from the start.
        const qsizetype eol = m_buffer.indexOf("\r\n", from);
        if (eol < 0)
            return std::nullopt;
        const qsizetype lineStart = from;
        // The last 24 bytes are enough to find an announcement without converting a long line, and
        // starting no earlier than lineStart keeps the literal's own bytes from being read as one.
        const QByteArray tail = m_buffer.mid(std::max(lineStart, eol - 24), eol - std::max(lineStart, eol - 24));
        const QRegularExpressionMatch match = literal.match(QString::fromLatin1(tail));
        if (match.hasMatch()) {
            const qint64 length = match.captured(1).toLongLong();
            if (length > maxLiteral)
                return std::nullopt; // fill() will time out; nothing sane to read
            if (m_buffer.size() < eol + 2 + length)
                return std::nullopt;
            // Steps over the literal, whose bytes may hold line ends of their own. With "{5}"
            // ending at eol 27, the search goes on at 27 + 2 + 5 = 34, and the response runs to
            // the first line end from there.
            from = eol + 2 + qsizetype(length);
            continue;
        }
        const QByteArray response = m_buffer.left(eol);
        m_buffer.remove(0, eol + 2);
        return response;
    }
}

// Sends one command and reads until the response bearing its tag, collecting untagged ones in
// order of arrival. If the connection fails midway, the result comes back without a status, with
// whatever had been collected.
ImapConnection::Result CurlImapTransport::command(const QByteArray &command)
{
    ImapConnection::Result result;
    // A fresh number for each command, H1, H2 and so on, so a late answer to an earlier one is not
    // taken for this one's.
    const QByteArray tag = "H" + QByteArray::number(++m_tag);
    if (!sendAll(tag + ' ' + command + "\r\n"))
        return result;
    for (;;) {
        std::optional<QByteArray> raw = takeResponse();
        if (!raw) {
            if (!fill())
                return result;
            continue;
        }
        ImapResponse response(*raw);
        if (response.isUntagged()) {
            result.untagged.append(response);
            continue;
        }
        if (response.tag() != tag)
            continue; // a continuation request or another tag: not ours
        const QByteArray rest = response.text();
        const qsizetype space = rest.indexOf(' ');
        // "NO Mailbox missing" gives the status "NO" and the text "Mailbox missing"; upper case
        // lets "ok" pass as "OK".
        result.status = (space < 0 ? rest : rest.left(space)).toUpper();
        result.statusText = space < 0 ? QByteArray() : rest.mid(space + 1);
        result.ok = result.status == "OK";
        return result;
    }
}
