#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// Helpers for the record lists of the configuration ("areas", "delegates",
// "profiles", …): lookup by a key, and reading or replacing a list.
class ConfigRecords
{
public:
    // Index of the first record whose `key` equals `value`, else -1.
    static qsizetype indexOf(const QJsonArray &records, const QString &key, const QString &value);

    static QJsonArray list(const QJsonObject &config, const QString &section);
    static void setList(QJsonObject &config, const QString &section, const QJsonArray &records);

    // A record of `section` with every key at its default, then `values` on top.
    static QJsonObject newRecord(const QString &section, const QJsonObject &values);
};

// Member names shared by the record commands.
namespace ConfigKeys {
// The member that names a record.
inline const QString Id = QStringLiteral("id");
} // namespace ConfigKeys
