#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// The one reading of request parameters that every module shares (gtd's
// Params, config's ConfigParams): each function turns one JSON value into its
// meaning, or std::nullopt when the value has a form that cannot be taken.
// Whether a member is required, and the error reply, are the caller's.
class ParamCoercion
{
public:
    // Ids: text, or a JSON number turned into its decimal text.
    static std::optional<QString> id(const QJsonValue &value);
    // Texts: a string; null reads as "" (a clearing).
    static std::optional<QString> text(const QJsonValue &value);
    // Flags: true/false; "t", "true", "yes", "1", "on" (any case) are true;
    // "", "nil", "false", "no", "0", "off" and null are false; a number is
    // true when it is not zero.
    static std::optional<bool> flag(const QJsonValue &value);
    // Lists of texts: an array of strings, one string (a one-element list),
    // or null (empty).
    static std::optional<QStringList> textList(const QJsonValue &value);
    // Whole numbers: a JSON number without fraction, or a decimal string.
    static std::optional<qint64> integer(const QJsonValue &value);
};
