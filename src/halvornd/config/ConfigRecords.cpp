/*
 * Finds, copies, replaces and builds records in the configuration's JSON lists; since list() hands
 * out a copy, an edit counts only after setList().
 */
#include "halvornd/config/ConfigRecords.h"

#include "halvornd/config/ConfigSchema.h"

qsizetype ConfigRecords::indexOf(const QJsonArray &records, const QString &key, const QString &value)
{
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QJsonValue field = records.at(i).toObject().value(key);
        // A record lacking the key, or holding a non-string there, does not match even an empty
        // value.
        if (field.isString() && field.toString() == value)
            return i;
    }
    return -1;
}

QJsonArray ConfigRecords::list(const QJsonObject &config, const QString &section)
{
    return config.value(section).toArray();
}

void ConfigRecords::setList(QJsonObject &config, const QString &section, const QJsonArray &records)
{
    config.insert(section, records);
}

QJsonObject ConfigRecords::newRecord(const QString &section, const QJsonObject &values)
{
    // An unknown section has no defaults, so the record then holds just the given values.
    QJsonObject record = ConfigSchema::recordDefaults(section);
    for (auto it = values.begin(); it != values.end(); ++it)
        record.insert(it.key(), it.value());
    return record;
}
