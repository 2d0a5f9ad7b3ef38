/*
 * Fills a TaskRow from JSON by walking the members() tuple, and lists that tuple's keys and
 * columns by the same walk. The accessors after it work out fallbacks on each call and leave the
 * row unchanged.
 */
#include "data/TaskRow.h"

#include "data/MemberCount.h"
#include "data/NewRecordId.h"
#include "platform/ReplyReader.h"

static_assert(MemberCount::of<TaskRow>() == TaskRow::fieldCount(),
              "every member of TaskRow is listed in TaskRow::members()");

namespace {

// The overload is picked by the member's declared type, so a member of a new type fails to compile
// in fromJson() until it has one here.
void readMember(const QJsonObject &o, const QString &key, std::optional<QString> &into)
{
    into = ReplyReader::optionalText(o, key);
}

void readMember(const QJsonObject &o, const QString &key, std::optional<qint64> &into)
{
    into = ReplyReader::optionalInteger(o, key);
}

void readMember(const QJsonObject &o, const QString &key, std::optional<bool> &into)
{
    into = ReplyReader::optionalBoolean(o, key);
}

// Tags are not optional: a row without them looks the same as one with an empty list.
void readMember(const QJsonObject &o, const QString &key, QStringList &into)
{
    into = ReplyReader::texts(o, key);
}

void readMember(const QJsonObject &o, const QString &key, std::optional<QJsonObject> &into)
{
    into = ReplyReader::optionalObject(o, key);
}

} // namespace

TaskRow TaskRow::fromJson(const QJsonObject &o)
{
    TaskRow r;
    const auto read = [&](auto member) {
        // Index-only members such as level have a null key and stay absent.
        if (member.key)
            readMember(o, QLatin1String(member.key), r.*(member.field));
    };
    std::apply([&](auto... member) { (read(member), ...); }, members());
    return r;
}

QStringList TaskRow::keys()
{
    QStringList keys;
    const auto note = [&](const char *key) {
        if (key)
            keys.append(QString::fromLatin1(key));
    };
    std::apply([&](auto... member) { (note(member.key), ...); }, members());
    return keys;
}

// Positions differ from keys(): "state" is the sixth key but the fourth column, as description and
// links have no column.
QStringList TaskRow::columns()
{
    QStringList columns;
    const auto note = [&](const char *column) {
        if (column)
            columns.append(QString::fromLatin1(column));
    };
    std::apply([&](auto... member) { (note(member.column), ...); }, members());
    return columns;
}

// Each call on a row without an id asks for another new one, so keep the result.
QString TaskRow::taskIdOrNew() const
{
    return taskId ? *taskId : NewRecordId::make();
}

QString TaskRow::projectReference() const
{
    if (projectId && !projectId->isEmpty())
        return *projectId;
    return property(QStringLiteral("PROJECT")).value_or(QString());
}

std::optional<QString> TaskRow::effort() const
{
    // Presence decides: an "Effort" that is there hides "EFFORT", even if its text is empty.
    if (auto value = property(QStringLiteral("Effort")))
        return value;
    return property(QStringLiteral("EFFORT"));
}

std::optional<QString> TaskRow::property(const QString &key) const
{
    // Looks only in the reply's drawer; propertiesText is not parsed here.
    if (!properties)
        return std::nullopt;
    return ReplyReader::optionalText(*properties, key);
}

bool TaskRow::propertyFlag(const QString &key) const
{
    // "t" and "T" count as set; "true", "1" or a missing property do not.
    const auto value = property(key);
    return value && value->toLower() == QLatin1String("t");
}
