#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// A language's string table: a JSON object mapping keys to translated texts,
// kept in the resources folder (strings/<code>.json). Entries whose value is
// not a text are ignored.
class StringTable
{
public:
    StringTable() = default;
    explicit StringTable(QHash<QString, QString> entries);

    // Reads a table; none (with the reason in `error`) when the file cannot be
    // read or is not a JSON object.
    static std::optional<StringTable> load(const QString &path, QString *error = nullptr);
    // The table of a language code from the resources folder.
    static std::optional<StringTable> forLanguage(const QString &code, QString *error = nullptr);

    std::optional<QString> value(const QString &key) const;
    QStringList keys() const;
    qsizetype size() const { return m_entries.size(); }

private:
    QHash<QString, QString> m_entries;
};
