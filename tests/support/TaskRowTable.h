#pragma once

#include "data/TaskRow.h"

#include <QDateTime>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

// One task row of halvornd with every member any task record reads, each
// set to a value that is no record's default, and the checks that a record
// built from it carries each field it holds, and gives each field's default
// for a row without the member or with a value of another type.
namespace TaskRowTable {

inline QDateTime utc(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

inline QJsonObject properties()
{
    return QJsonObject{
        {"FOCUS", "T"},
        {"EVERGREEN", "t"},
        {"WAITING_FOR", "Carol"},
        {"Effort", "1:30"},
        {"OUTCOME", "Launched"},
        {"DESCRIPTION", "Drawer text"},
        {"LINKS", "https://drawer.example"},
        {"PROJECT", "drawer-project"},
    };
}

inline QJsonObject fullRow()
{
    return QJsonObject{
        {"task_id", "task-7"},
        {"id", "id-7"},
        {"title", "Call the printer"},
        {"description", "About the proofs"},
        {"links", "https://links.example"},
        {"state", "WAITING"},
        {"file", "/gtd/Areas/Work.org"},
        {"line", 42},
        {"project", "Launch"},
        {"project_id", "project-3"},
        {"project_name", "Launch by name"},
        {"area", "Work"},
        {"area_id", "area-2"},
        {"area_name", "Work by name"},
        {"waiting_for", "Bob"},
        {"outcome", "Proofs approved"},
        {"body", "Body text"},
        {"tags", QJsonArray{"phone", "errand"}},
        {"properties", properties()},
        {"scheduled", "2031-02-03T04:05:06Z"},
        {"deadline", "2031-03-04T05:06:07+02:00"},
        {"created_at", "2030-01-02T03:04:05Z"},
        {"updated_at", "2030-05-06T07:08:09Z"},
        {"closed", "2031-04-05T06:07:08Z"},
        {"completed_at", "2031-04-06T09:10:11Z"},
        {"archived_at", "2031-05-01T10:11:12Z"},
        {"scheduled_has_time", false},
        {"deadline_has_time", true},
        {"is_done", true},
        {"focus", "t"},
        {"is_focus", true},
        {"recurring", true},
    };
}

// The members of fullRow() with a value of another type each: texts become
// numbers, numbers and booleans texts, lists objects and objects lists.
inline QJsonObject mistypedRow()
{
    QJsonObject row;
    const QJsonObject full = fullRow();
    for (auto it = full.begin(); it != full.end(); ++it) {
        const QJsonValue v = it.value();
        if (v.isString())
            row.insert(it.key(), 7);
        else if (v.isDouble() || v.isBool())
            row.insert(it.key(), "7");
        else if (v.isArray())
            row.insert(it.key(), QJsonObject{{"0", "phone"}});
        else
            row.insert(it.key(), QJsonArray{"FOCUS", "t"});
    }
    return row;
}

// A success reply carrying a row in the compact form of a task list: the
// asked members, "properties.X" for a member of the drawer, null for a
// member the row lacks.
inline QByteArray compactReply(const QJsonObject &row, const QStringList &fields)
{
    QJsonArray cells;
    for (const QString &field : fields) {
        if (field.startsWith(QLatin1String("properties."))) {
            const QJsonValue drawer = row.value(QStringLiteral("properties"));
            cells.append(drawer.isObject() ? drawer.toObject().value(field.mid(11)) : QJsonValue());
        } else {
            cells.append(row.contains(field) ? row.value(field) : QJsonValue());
        }
    }
    const QJsonObject data{{"fields", QJsonArray::fromStringList(fields)}, {"rows", QJsonArray{cells}}};
    return QJsonDocument(QJsonObject{{"success", true}, {"data", data}, {"error", QJsonValue()}})
        .toJson(QJsonDocument::Compact);
}

inline QVariant value(const std::optional<QDateTime> &date)
{
    return date ? QVariant(*date) : QVariant();
}

inline QVariant value(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

inline QVariant whole(qint64 number)
{
    return QVariant::fromValue(number);
}

inline std::string describe(const QVariant &v)
{
    QString text;
    QDebug(&text) << v;
    return text.toStdString();
}

// A field of a record: how to read it, what fullRow() gives, and its
// default. A default of none stands for a fresh record id: a text that is
// not empty and differs between two records built from the same row.
template<typename Record>
struct Field {
    const char *name;
    std::function<QVariant(const Record &)> read;
    QVariant carried;
    std::optional<QVariant> fallback;
};

// A value of the same type that differs from `v`.
inline QJsonValue changed(const QJsonValue &v)
{
    if (v.isString())
        return v.toString() + QStringLiteral("9");
    if (v.isDouble())
        return v.toDouble() + 1;
    if (v.isBool())
        return !v.toBool();
    if (v.isArray()) {
        QJsonArray more = v.toArray();
        more.append(QStringLiteral("probe"));
        return more;
    }
    QJsonObject more = v.toObject();
    more.insert(QStringLiteral("PROBE"), QStringLiteral("t"));
    return more;
}

// Whether a record built by `build` reads a member of the row, seen in the
// fields of the table: a row with the member alone differs from an empty
// row, the full row without the member or with another value in it
// differs from the full row. A fresh id counts as read when it is the same
// twice from the row with the member alone.
template<typename Record>
bool readsMember(const std::function<Record(const QJsonObject &)> &build, const std::vector<Field<Record>> &fields,
                 const QString &key)
{
    const QJsonObject full = fullRow();
    QJsonObject without = full;
    without.remove(key);
    QJsonObject other = full;
    other.insert(key, changed(full.value(key)));
    const QJsonObject alone{{key, full.value(key)}};
    const Record fromFull = build(full);
    const Record fromEmpty = build(QJsonObject());
    const Record fromAlone = build(alone);
    const Record fromAloneAgain = build(alone);
    const Record fromWithout = build(without);
    const Record fromOther = build(other);
    for (const Field<Record> &field : fields) {
        if (!field.fallback) {
            if (field.read(fromAlone) == field.read(fromAloneAgain))
                return true;
            continue;
        }
        const QVariant value = field.read(fromFull);
        if (!(field.read(fromAlone) == field.read(fromEmpty)) || !(field.read(fromWithout) == value)
            || !(field.read(fromOther) == value))
            return true;
    }
    return false;
}

// The record carries each field of the table from the full row and gives
// each field's default for an empty or mistyped row; and it reads every
// member of the row except the `ignored` ones, which it does not read. A
// member added to the row, and to fullRow(), fails here for every record
// until its table says whether the record carries it.
template<typename Record>
void expectCarried(const std::function<Record(const QJsonObject &)> &build, const std::vector<Field<Record>> &fields,
                   const QStringList &ignored)
{
    const Record full = build(fullRow());
    const Record empty = build(QJsonObject());
    const Record mistyped = build(mistypedRow());
    const Record emptyAgain = build(QJsonObject());
    for (const Field<Record> &field : fields) {
        SCOPED_TRACE(field.name);
        EXPECT_TRUE(field.read(full) == field.carried)
            << "from the full row: " << describe(field.read(full)) << ", expected " << describe(field.carried);
        if (field.fallback) {
            EXPECT_TRUE(field.read(empty) == *field.fallback)
                << "from an empty row: " << describe(field.read(empty)) << ", expected " << describe(*field.fallback);
            EXPECT_TRUE(field.read(mistyped) == *field.fallback)
                << "from a mistyped row: " << describe(field.read(mistyped)) << ", expected "
                << describe(*field.fallback);
        } else {
            EXPECT_FALSE(field.read(empty).toString().isEmpty());
            EXPECT_NE(field.read(empty).toString(), field.read(emptyAgain).toString());
            EXPECT_NE(field.read(mistyped).toString(), field.read(empty).toString());
        }
    }
    const QStringList members = TaskRow::keys();
    for (const QString &key : ignored)
        EXPECT_TRUE(members.contains(key)) << "not a member of the row: " << key.toStdString();
    for (const QString &key : members) {
        SCOPED_TRACE(key.toStdString());
        if (ignored.contains(key))
            EXPECT_FALSE(readsMember(build, fields, key)) << "read, but listed as not read";
        else
            EXPECT_TRUE(readsMember(build, fields, key))
                << "not carried into a field of the table, nor listed as not read";
    }
}

} // namespace TaskRowTable
