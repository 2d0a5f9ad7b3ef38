#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

// Typed reads of reply dictionaries, the way models are built from a reply:
// a member that is missing or holds a value of another type counts as absent
// and gives the default.
class ReplyReader
{
public:
    static QString text(const QJsonObject &obj, const QString &key, const QString &def = {});
    // Whole JSON numbers only (3 but not 3.5); others give the default.
    static qint64 integer(const QJsonObject &obj, const QString &key, qint64 def = 0);
    // Any JSON number.
    static double number(const QJsonObject &obj, const QString &key, double def = 0);
    static bool boolean(const QJsonObject &obj, const QString &key, bool def = false);
    // The strings of an array; members that are not strings are skipped.
    static QStringList texts(const QJsonObject &obj, const QString &key);
    static QJsonObject object(const QJsonObject &obj, const QString &key);
    static QJsonArray array(const QJsonObject &obj, const QString &key);

    static std::optional<QString> optionalText(const QJsonObject &obj, const QString &key);
    static std::optional<qint64> optionalInteger(const QJsonObject &obj, const QString &key);
    static std::optional<double> optionalNumber(const QJsonObject &obj, const QString &key);
    static std::optional<bool> optionalBoolean(const QJsonObject &obj, const QString &key);
    static std::optional<QJsonObject> optionalObject(const QJsonObject &obj, const QString &key);
    static std::optional<QJsonArray> optionalArray(const QJsonObject &obj, const QString &key);

    // Whether a JSON value is a whole number, and that number.
    static std::optional<qint64> wholeNumber(const QJsonValue &value);
};
