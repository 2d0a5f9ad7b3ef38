#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

// Parses the JSON object of a test's expectation or of a recorded request
// line (its line feed stripped), so comparisons ignore member order.
inline QJsonObject jsonObject(const QByteArray &text)
{
    QByteArray trimmed = text;
    if (trimmed.endsWith('\n'))
        trimmed.chop(1);
    return QJsonDocument::fromJson(trimmed).object();
}
