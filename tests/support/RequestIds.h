#pragma once

#include <QJsonObject>

// A request as the application sent it, less the "request_id" that a write
// carries (made of a random key): what a test of the exact request compares.
inline QJsonObject withoutRequestId(QJsonObject request)
{
    request.remove(QStringLiteral("request_id"));
    return request;
}
