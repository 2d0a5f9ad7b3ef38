#pragma once

#include "halvornd/gtd/DateInput.h"
#include "platform/ParamReader.h"

#include <QJsonValue>

// The parameters of one request of the gtd-side modules: the shared reader,
// refusing with RequestError, plus the forms only they take.
class Params : public ParamReader
{
public:
    explicit Params(QJsonObject object);

    // Flags as ParamReader reads them, for values that are not members.
    static std::optional<bool> flagOf(const QJsonValue &value);

    DateInput date(const QString &name) const;

    // A heading title, sanitised for one org heading line; invalid_param
    // when nothing is left of it.
    QString requiredTitle(const QString &name) const;
    std::optional<QString> optionalTitle(const QString &name) const;

    // Upper-cased, trimmed state keyword; validity is checked by the caller.
    std::optional<QString> optionalState(const QString &name) const;

    // A property value: text, null/"" (remove: std::nullopt), bool, number.
    static std::optional<QString> propertyValueOf(const QJsonValue &value);

private:
    QString sanitisedTitle(const QString &text) const;
};
