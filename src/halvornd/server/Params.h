#pragma once

#include "halvornd/gtd/DateInput.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// Typed access to a request's "params" with the coercions every command
// shares (ParamCoercion, also behind ConfigParams). Readers throw
// RequestError (missing_param / invalid_param).
class Params
{
public:
    explicit Params(QJsonObject object) : m_object(std::move(object)) {}

    bool has(const QString &name) const { return m_object.contains(name); }
    const QJsonObject &object() const { return m_object; }

    // Ids: text, or a JSON number turned into its decimal text.
    QString requiredId(const QString &name) const;
    std::optional<QString> optionalId(const QString &name) const;

    QString requiredText(const QString &name) const;
    std::optional<QString> optionalText(const QString &name) const;

    // Flags: true/false, "t"/"true"/"yes"/"1"/"on", ""/"nil"/"false"/"no"/"0"/"off", null.
    std::optional<bool> optionalFlag(const QString &name) const;
    static std::optional<bool> flagOf(const QJsonValue &value);

    DateInput date(const QString &name) const;

    // A list of texts: an array of strings, one string, or null (empty).
    std::optional<QStringList> optionalTextList(const QString &name) const;

    // Upper-cased, trimmed state keyword; validity is checked by the caller.
    std::optional<QString> optionalState(const QString &name) const;

    // A property value: text, null/"" (remove: std::nullopt), bool, number.
    static std::optional<QString> propertyValueOf(const QJsonValue &value);

    std::optional<QJsonObject> optionalObject(const QString &name) const;

private:
    QJsonObject m_object;
};
