/*
 * Carries out one HTTP request with a fresh curl handle and returns either the whole body or a
 * transport error. send() sets the handle up, lets appendBody collect the incoming data in the
 * reply, and releases header list and handle at the end. No handle is shared between calls, so
 * connections are not reused.
 */
#include "bridge/teams/TeamsHttp.h"

#include <curl/curl.h>
#include <mutex>

namespace {
size_t appendBody(char *data, size_t size, size_t count, void *target)
{
    static_cast<QByteArray *>(target)->append(data, qsizetype(size * count));
    // curl takes any other number than the one it delivered as a write error and aborts the
    // transfer.
    return size * count;
}
}

TeamsHttp::TeamsHttp(int idleTimeoutSeconds)
    : m_idleTimeoutSeconds(idleTimeoutSeconds)
{
}

TeamsHttp::Reply TeamsHttp::send(const Request &request) const
{
    static std::once_flag initialized;
    // The global setup must happen once before the first handle; call_once makes simultaneous
    // first calls wait for it.
    std::call_once(initialized, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    Reply reply;
    CURL *curl = curl_easy_init();
    if (!curl) {
        reply.error = QStringLiteral("The HTTP client could not be started");
        return reply;
    }
    char errorText[CURL_ERROR_SIZE] = {};
    const QByteArray url = request.url.toUtf8();
    const long idle = m_idleTimeoutSeconds;
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, idle);
    // Fewer than 1 byte per second for the idle time ends the transfer, so a long reply may take
    // longer as long as data keeps moving.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, idle);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.body);

    curl_slist *headers = nullptr;
    for (const auto &[name, value] : request.headers)
        headers = curl_slist_append(headers, (name + ": " + value).constData());
    const QByteArray body = request.body.value_or(QByteArray());
    if (request.method == "POST") {
        // No "Expect: 100-continue" round trip before the body.
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        // curl does not copy these bytes: body must stay alive and unchanged until the transfer is
        // over. The explicit size lets it contain zero bytes.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    } else if (request.method != "GET") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.constData());
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    const CURLcode result = curl_easy_perform(curl);
    if (result != CURLE_OK) {
        reply.error = errorText[0] ? QString::fromUtf8(errorText) : QString::fromUtf8(curl_easy_strerror(result));
        // Part of the body may have arrived before the failure; it is dropped so that it is not
        // read as a reply.
        reply.body.clear();
    }
    // Freed only now because the handle uses the list during the transfer.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return reply;
}
