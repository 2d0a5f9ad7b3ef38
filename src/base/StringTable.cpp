/*
 * Loads a flat JSON object of strings into a hash and looks texts up by key. forLanguage() turns a
 * code into a resource path and leaves the reading to load(), which returns either a whole table
 * or none with a reason.
 */
#include "base/StringTable.h"

#include "base/Resources.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

StringTable::StringTable(QHash<QString, QString> entries)
    : m_entries(std::move(entries))
{
}

std::optional<StringTable> StringTable::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject()) {
        // Valid JSON of another kind, such as an array, has no parse error and needs its own text.
        if (error)
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                  : QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    QHash<QString, QString> entries;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Values that are not strings are skipped without failing: {"a":"x","b":1} gives one
        // entry.
        if (it.value().isString())
            entries.insert(it.key(), it.value().toString());
    }
    return StringTable(std::move(entries));
}

std::optional<StringTable> StringTable::forLanguage(const QString &code, QString *error)
{
    // The code "da" reads strings/da.json in the resources folder.
    return load(Resources::filePath(QStringLiteral("strings/") + code + QStringLiteral(".json")),
                error);
}

std::optional<QString> StringTable::value(const QString &key) const
{
    const auto it = m_entries.constFind(key);
    // None means the key is missing; a key with an empty text still returns that text.
    if (it == m_entries.constEnd())
        return std::nullopt;
    return *it;
}

QStringList StringTable::keys() const
{
    // The order is that of the hash, so sort the list where order matters.
    return m_entries.keys();
}
