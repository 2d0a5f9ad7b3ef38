/*
 * Turns the body of a device-code reply into a TeamsDeviceCode, all or nothing. decode parses the
 * JSON and then passes one member after another to the typed readers, which either write into the
 * record being built or put a reason into the caller's error string. The first mismatch ends the
 * reading, so the reason names that one member and the half-filled record is dropped.
 */
#include "bridge/teams/TeamsDeviceCode.h"

#include "bridge/JsonWriter.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {
bool fail(QString *error, const QString &why)
{
    // The caller may pass no error string; the result is false either way, so a reader can record
    // the reason and return in one statement.
    if (error)
        *error = why;
    return false;
}

bool readString(const QJsonObject &object, const char *key, QString &out, QString *error)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return fail(error, QStringLiteral("\"%1\" is missing or not a string").arg(QLatin1String(key)));
    out = value.toString();
    return true;
}

bool readInteger(const QJsonObject &object, const char *key, qint64 &out, QString *error)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // Tested before the conversion because toInteger() gives 0 for a value it cannot convert,
    // which would look like a real 0.
    if (!JsonWriter::isInteger(value))
        return fail(error, QStringLiteral("\"%1\" is missing or not an integer").arg(QLatin1String(key)));
    out = value.toInteger();
    return true;
}
}

std::optional<TeamsDeviceCode> TeamsDeviceCode::decode(const QByteArray &body, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        fail(error, parseError.errorString());
        return std::nullopt;
    }
    if (!document.isObject()) {
        fail(error, QStringLiteral("the reply is not a JSON object"));
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    TeamsDeviceCode code;
    if (!readString(object, "device_code", code.deviceCode, error)
        || !readString(object, "user_code", code.userCode, error)
        || !readString(object, "verification_uri", code.verificationUri, error)
        || !readInteger(object, "expires_in", code.expiresIn, error)
        || !readInteger(object, "interval", code.interval, error)
        || !readString(object, "message", code.message, error))
        return std::nullopt;
    return code;
}
