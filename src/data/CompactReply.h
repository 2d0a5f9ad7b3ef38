#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <simdjson.h>

#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_map>

// Reading halvornd's list replies with simdjson: the envelope, the compact
// form ({"fields": [...], "rows": [[...], ...]}) row by row, the values of
// its cells, and the whole objects an older halvornd answers instead.
class CompactReply
{
public:
    // A field name of the compact form and the member it fills.
    template <typename Column>
    struct ColumnName
    {
        const char *name;
        Column column;
    };

    // One QString per distinct text of a reply, for the members whose texts
    // repeat over the rows (files, states, areas, projects).
    class Texts
    {
    public:
        QString of(std::string_view text);

    private:
        // The views point into the parser's string buffer, alive while the reply is read.
        std::unordered_map<std::string_view, QString> m_texts;
    };

    // The reply's data when the reply parses and says success; nothing otherwise.
    static std::optional<simdjson::dom::element> data(simdjson::dom::parser &parser, const QByteArray &reply);

    // A string value, or nothing for null and anything else.
    static std::optional<std::string_view> string(simdjson::dom::element value);
    static QString text(std::string_view text);
    static std::optional<QString> optionalText(simdjson::dom::element value);
    static std::optional<qint64> wholeNumber(simdjson::dom::element value);
    static std::optional<QDateTime> date(simdjson::dom::element value);
    // A property that is set: "t" or "T", as org writes a flag.
    static bool isSetFlag(simdjson::dom::element value);

    template <typename Column, std::size_t N>
    static Column columnNamed(const ColumnName<Column> (&table)[N], std::string_view name, Column unknown)
    {
        for (const ColumnName<Column> &c : table)
            if (name == c.name)
                return c.column;
        return unknown;
    }

    template <typename Column, std::size_t N>
    static QStringList names(const ColumnName<Column> (&table)[N])
    {
        QStringList list;
        for (const ColumnName<Column> &c : table)
            list.append(QString::fromLatin1(c.name));
        return list;
    }

    // The rows of the compact form: the fields are named once, then
    // addRow(records, columns, row) turns each row into its record.
    template <typename Record, typename Column, typename ColumnOf, typename AddRow>
    static std::optional<QList<Record>> rows(simdjson::dom::object data, ColumnOf columnOf, AddRow addRow)
    {
        simdjson::dom::array fields, rows;
        if (data["fields"].get_array().get(fields) || data["rows"].get_array().get(rows))
            return std::nullopt;
        QList<Column> columns;
        for (simdjson::dom::element field : fields)
            columns.append(columnOf(string(field).value_or(std::string_view())));
        QList<Record> records;
        records.reserve(qsizetype(rows.size()));
        for (simdjson::dom::element rowValue : rows) {
            simdjson::dom::array row;
            if (rowValue.get_array().get(row))
                return std::nullopt;
            addRow(records, columns, row);
        }
        return records;
    }

    // Each cell of a row with the column its field names; cells past the
    // named fields are left out.
    template <typename Column, typename Fill>
    static void forEachCell(simdjson::dom::array row, const QList<Column> &columns, Fill fill)
    {
        qsizetype at = 0;
        for (simdjson::dom::element value : row) {
            if (at < columns.size())
                fill(columns.at(at), value);
            ++at;
        }
    }

    // The whole objects of a halvornd without the compact form.
    template <typename Record, typename FromJson>
    static std::optional<QList<Record>> objectRows(const QByteArray &reply, FromJson fromJson)
    {
        const std::optional<QJsonArray> rows = objectArray(reply);
        if (!rows)
            return std::nullopt;
        QList<Record> records;
        records.reserve(rows->size());
        for (const QJsonValue &row : *rows) {
            if (!row.isObject())
                return std::nullopt;
            records.append(fromJson(row.toObject()));
        }
        return records;
    }

private:
    static std::optional<QJsonArray> objectArray(const QByteArray &reply);
};
