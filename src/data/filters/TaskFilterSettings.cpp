/*
 * Converts task filter settings and sort fields to their stored form and back. Two tables drive
 * it: one pairs sort fields with names, the other pairs pointers to the Boolean members with JSON
 * keys. Writing and reading walk the same member table, so both sides agree on the keys. Reading
 * gives nothing as soon as one key is missing or has the wrong type.
 */
#include "data/filters/TaskFilterSettings.h"

#include <array>
#include <utility>

namespace {
constexpr std::array<std::pair<TaskSortField, const char *>, 7> sortFieldNames{{
    {TaskSortField::State, "state"},
    {TaskSortField::DueDate, "due"},
    {TaskSortField::ScheduledDate, "scheduled"},
    {TaskSortField::Created, "created"},
    {TaskSortField::Title, "title"},
    {TaskSortField::Project, "project"},
    {TaskSortField::Priority, "priority"},
}};

// The Boolean fields in their declared order, with their JSON keys.
using BoolField = bool TaskFilterSettings::*;
// A new Boolean field needs an entry here, or it is neither saved nor restored. The array size
// must grow with it: a size larger than the list would leave null entries that the loops then use.
const std::array<std::pair<BoolField, const char *>, 12> &boolFields()
{
    static const std::array<std::pair<BoolField, const char *>, 12> fields{{
        {&TaskFilterSettings::showNext, "showNext"},
        {&TaskFilterSettings::showTodo, "showTodo"},
        {&TaskFilterSettings::showWaiting, "showWaiting"},
        {&TaskFilterSettings::showSomeday, "showSomeday"},
        {&TaskFilterSettings::showDone, "showDone"},
        {&TaskFilterSettings::showCancelled, "showCancelled"},
        {&TaskFilterSettings::sortAscending, "sortAscending"},
        {&TaskFilterSettings::showOverdueOnly, "showOverdueOnly"},
        {&TaskFilterSettings::showFocusOnly, "showFocusOnly"},
        {&TaskFilterSettings::showTodayOnly, "showTodayOnly"},
        {&TaskFilterSettings::showNextWeekOnly, "showNextWeekOnly"},
        {&TaskFilterSettings::showNextMonthOnly, "showNextMonthOnly"},
    }};
    return fields;
}
} // namespace

QString taskSortFieldRawValue(TaskSortField field)
{
    for (const auto &[value, name] : sortFieldNames)
        if (value == field)
            return QString::fromLatin1(name);
    // A field missing from the table is written as "state", a name the reader accepts.
    return QStringLiteral("state");
}

std::optional<TaskSortField> taskSortFieldFromRawValue(const QString &raw)
{
    for (const auto &[value, name] : sortFieldNames)
        if (raw == QLatin1String(name))
            return value;
    return std::nullopt;
}

TaskFilterSettings TaskFilterSettings::homeDefault()
{
    // TaskFilterManager::defaultSettings sets the same two values for Home on its own, so a change
    // here must be made there too.
    TaskFilterSettings s;
    s.showWaiting = false;
    s.showTodayOnly = true;
    return s;
}

QJsonObject TaskFilterSettings::toJson() const
{
    QJsonObject o;
    for (const auto &[field, key] : boolFields())
        o.insert(QLatin1String(key), this->*field);
    o.insert(QStringLiteral("sortBy"), taskSortFieldRawValue(sortBy));
    return o;
}

std::optional<TaskFilterSettings> TaskFilterSettings::fromJson(const QJsonObject &o)
{
    TaskFilterSettings s;
    for (const auto &[field, key] : boolFields()) {
        const QJsonValue v = o.value(QLatin1String(key));
        // A missing key is undefined, not Boolean, and fails here too. Settings saved before a
        // field was added are therefore refused, and TaskFilterManager::decode then drops the
        // whole map.
        if (!v.isBool())
            return std::nullopt;
        s.*field = v.toBool();
    }
    const QJsonValue sort = o.value(QStringLiteral("sortBy"));
    if (!sort.isString())
        return std::nullopt;
    const auto field = taskSortFieldFromRawValue(sort.toString());
    // An unknown sort name refuses the settings instead of falling back to State.
    if (!field)
        return std::nullopt;
    s.sortBy = *field;
    return s;
}
