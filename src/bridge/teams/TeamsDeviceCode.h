#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The identity platform's answer to a device-code request. All six members
// are required, with their JSON kinds; other keys are ignored.
struct TeamsDeviceCode
{
    QString deviceCode;
    QString userCode;
    QString verificationUri;
    qint64 expiresIn = 0; // seconds
    qint64 interval = 0;  // seconds
    QString message;

    // The record, or nothing with a description of what did not fit.
    static std::optional<TeamsDeviceCode> decode(const QByteArray &body, QString *error = nullptr);
};
