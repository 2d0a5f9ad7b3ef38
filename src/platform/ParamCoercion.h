#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// The forms of request parameters that ParamReader takes: each function
// turns one JSON value into its meaning, or std::nullopt when the value has a
// form that cannot be taken. The first five are the lenient forms (halvornd's),
// the exact ones the strict forms (the bridge's). Whether a member is
// required, and the error reply, are the caller's.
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

    // Only the JSON kind itself: a string; true or false; an array of
    // strings; a number the JSON parser kept as an integer (a whole number
    // within 64 bits: 7, 7.0 or 1e3, not 7.5 or "7").
    static std::optional<QString> exactText(const QJsonValue &value);
    static std::optional<bool> exactFlag(const QJsonValue &value);
    static std::optional<QStringList> exactTextList(const QJsonValue &value);
    static std::optional<qint64> exactInteger(const QJsonValue &value);
};
