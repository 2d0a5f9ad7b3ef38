#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// Reads request parameters by JSON kind: a parameter of another kind than
// the one asked for counts as absent (a number for a string, 0 or 1 for a
// Boolean, 7.5 for an integer).
class ParamReader
{
public:
    explicit ParamReader(const std::optional<QJsonObject> &params);

    std::optional<QString> string(const QString &key) const;
    std::optional<qint64> integer(const QString &key) const;
    std::optional<bool> boolean(const QString &key) const;
    // An array whose elements are all strings.
    std::optional<QStringList> strings(const QString &key) const;

private:
    QJsonObject m_params;
};
