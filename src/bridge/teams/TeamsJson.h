#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <optional>

// Shape tests for the replies of Microsoft Graph.
class TeamsJson
{
public:
    // The elements when the value is an array whose elements are all objects.
    static std::optional<QList<QJsonObject>> arrayOfObjects(const QJsonValue &value);
    // The body's top-level object, when it is one.
    static std::optional<QJsonObject> object(const QByteArray &body);
    static bool isUtf8(const QByteArray &bytes);
};
