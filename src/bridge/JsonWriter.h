#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <optional>

// Compact JSON text as the bridge's clients expect it: the keys of every
// object sorted, "/" written as "\/", characters outside ASCII written as
// UTF-8, whole numbers kept apart from doubles. QJsonDocument can do none of
// the first two, so the bridge writes its replies with this instead.
class JsonWriter
{
public:
    // The text of the value, or nothing with a description in `error` when
    // the value cannot be written (a double that is not finite).
    static std::optional<QByteArray> write(const QJsonValue &value, QString *error = nullptr);

    // Whether a JSON number holds a whole 64-bit integer rather than a double.
    static bool isInteger(const QJsonValue &value);

private:
    static bool writeValue(const QJsonValue &value, QByteArray &out, QString *error);
    static void writeString(const QString &text, QByteArray &out);
};
