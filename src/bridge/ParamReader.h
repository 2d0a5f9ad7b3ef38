#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// Reads request parameters by JSON kind. An absent parameter, or null, is
// none; a parameter of another kind than the one asked for (a number for a
// string, 0 or 1 for a Boolean, 7.5 for an integer) is refused, as halvornd
// refuses it: a Refusal naming the parameter, which the router answers with
// "Invalid parameter: <name> must be <kind>".
class ParamReader
{
public:
    class Refusal : public std::runtime_error
    {
    public:
        explicit Refusal(const QString &message) : std::runtime_error(message.toStdString()) {}
    };

    explicit ParamReader(const std::optional<QJsonObject> &params);

    std::optional<QString> string(const QString &key) const;
    std::optional<qint64> integer(const QString &key) const;
    std::optional<bool> boolean(const QString &key) const;
    // An array whose elements are all strings.
    std::optional<QStringList> strings(const QString &key) const;

private:
    [[noreturn]] static void refuse(const QString &key, const char *expected);

    QJsonObject m_params;
};
