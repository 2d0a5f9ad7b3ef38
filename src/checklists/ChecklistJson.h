#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Reading the checklist objects of halvornd's replies. A key that is missing,
// or holds another JSON type than the field needs, gives the caller's
// default; nothing is reported and nothing fails.
namespace ChecklistJson {

QString text(const QJsonObject &object, const QString &key, const QString &fallback = {});
std::optional<QString> optionalText(const QJsonObject &object, const QString &key);
// A JSON number without a fractional part.
qint64 integer(const QJsonObject &object, const QString &key, qint64 fallback = 0);
// Any JSON number.
double number(const QJsonObject &object, const QString &key, double fallback = 0.0);
bool flag(const QJsonObject &object, const QString &key, bool fallback = false);
// An array of strings only; empty otherwise.
QStringList textList(const QJsonObject &object, const QString &key);
// An array whose every element is an object; empty otherwise.
QList<QJsonObject> objectList(const QJsonObject &object, const QString &key);
QList<QJsonObject> objectList(const QJsonValue &value);

// A fresh random identifier, 36 upper-case characters.
QString newId();
// The record's own identifier when it is not empty, else a fresh one.
QString identity(const QString &ownId);
// The "id" text taken as it is (even empty); a fresh one when it is missing
// or not a string.
QString idOrNew(const QJsonObject &object);

// A date that is required: the current time when missing, empty or unreadable.
QDateTime requiredDate(const QJsonObject &object, const QString &key);
// A date that may be absent: none when missing, empty, not a string or unreadable.
std::optional<QDateTime> optionalDate(const QJsonObject &object, const QString &key);

// The decimal text of a whole JSON number, a JSON string unchanged; with
// `truncate`, a fractional number is cut toward zero first (none when it lies
// outside the 64-bit range). Anything else gives none.
std::optional<QString> valueText(const QJsonObject &object, const QString &key, bool truncate);

} // namespace ChecklistJson
