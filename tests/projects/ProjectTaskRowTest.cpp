/*
 * Checks field by field what a task of a project takes from a JSON row, once as ProjectTask and
 * once as the KanbanTask made from it. Each test lists a table of fields, with a getter, the value
 * expected from a full row and the default for a row without the member, and hands it to
 * expectCarried() with the function that builds the task. The getters turn each field into a
 * QVariant, so that fields of different types fit one table.
 */
#include "projects/ProjectTask.h"
#include "support/QtPrinters.h"
#include "support/TaskRowTable.h"

#include <gtest/gtest.h>

namespace {

using namespace TaskRowTable;

// Turns the property map into a list of key=value entries that the table can compare. QMap
// iterates in key order, so the result does not depend on the order of insertion.
QVariant drawerText(const QMap<QString, QString> &properties)
{
    QStringList entries;
    for (auto it = properties.begin(); it != properties.end(); ++it)
        entries.append(it.key() + QLatin1Char('=') + it.value());
    return entries;
}

// A task of the open project built from one task row carries every field it
// holds, and gives each field's default for a row without the member.
TEST(ProjectTaskRow, CarriesEveryField)
{
    using F = Field<ProjectTask>;
    using T = ProjectTask;
    // The third value is expected from the full row, the fourth from a row without the member. For
    // the id the fourth is std::nullopt, which states no default, unlike QVariant(), which expects
    // an empty value. The properties are listed in code point order, capitals first, so EVERGREEN
    // comes before Effort.
    const std::vector<F> fields{
        F{"id", [](const T &t) { return QVariant(t.id); }, "task-7", std::nullopt},
        F{"taskId", [](const T &t) { return QVariant(t.taskId); }, "task-7", QString()},
        F{"title", [](const T &t) { return QVariant(t.title); }, "Call the printer", QString()},
        F{"state", [](const T &t) { return QVariant(t.state); }, "WAITING", "TODO"},
        F{"isFocus", [](const T &t) { return QVariant(t.isFocus); }, true, false},
        F{"scheduled", [](const T &t) { return value(t.scheduled); }, utc(2031, 2, 3, 4, 5, 6), QVariant()},
        F{"deadline", [](const T &t) { return value(t.deadline); }, utc(2031, 3, 4, 3, 6, 7), QVariant()},
        // The CLOSED stamp before "completed_at".
        F{"completedAt", [](const T &t) { return value(t.completedAt); }, utc(2031, 4, 5, 6, 7, 8), QVariant()},
        F{"file", [](const T &t) { return QVariant(t.file); }, "/gtd/Areas/Work.org", QString()},
        F{"line", [](const T &t) { return whole(t.line); }, whole(42), whole(0)},
        F{"areaId", [](const T &t) { return QVariant(t.areaId); }, "area-2", QString()},
        F{"projectId", [](const T &t) { return QVariant(t.projectId); }, "project-3", QString()},
        F{"properties", [](const T &t) { return drawerText(t.properties); },
          QStringList{"DESCRIPTION=Drawer text", "EVERGREEN=t", "Effort=1:30", "FOCUS=T", "LINKS=https://drawer.example",
                      "OUTCOME=Launched", "PROJECT=drawer-project", "WAITING_FOR=Carol"},
          QStringList()},
    };
    // The names at the end are row members, not fields of the task. "closed" and "completed_at"
    // are missing from them, as completedAt in the table covers both.
    expectCarried<T>(
        [](const QJsonObject &row) { return ProjectTask::fromRow(row); }, fields,
        QStringList{
            "id", "description", "links", "project", "project_name", "area", "area_name", "waiting_for", "outcome",
            "body", "tags", "created_at", "updated_at", "archived_at", "focus", "scheduled_has_time",
            "deadline_has_time", "is_done", "is_focus", "recurring"});
}

// The same check for the task as the board holds it, with fewer fields: there is no completedAt
// and no property map, but waitingFor stands on its own.
TEST(ProjectTaskRow, KanbanTaskCarriesEveryField)
{
    using F = Field<KanbanTask>;
    using T = KanbanTask;
    // waitingFor is expected to be "Carol", the value that the drawer's WAITING_FOR has in the
    // table of the test above.
    const std::vector<F> fields{
        F{"id", [](const T &t) { return QVariant(t.id); }, "task-7", std::nullopt},
        F{"taskId", [](const T &t) { return QVariant(t.taskId); }, "task-7", QString()},
        F{"title", [](const T &t) { return QVariant(t.title); }, "Call the printer", QString()},
        F{"state", [](const T &t) { return QVariant(t.state); }, "WAITING", "TODO"},
        // The project's tasks hold no project or area name.
        F{"project", [](const T &t) { return QVariant(t.project); }, QString(), QString()},
        F{"projectId", [](const T &t) { return QVariant(t.projectId); }, "project-3", QString()},
        F{"area", [](const T &t) { return QVariant(t.area); }, QString(), QString()},
        F{"areaId", [](const T &t) { return QVariant(t.areaId); }, "area-2", QString()},
        F{"scheduled", [](const T &t) { return value(t.scheduled); }, utc(2031, 2, 3, 4, 5, 6), QVariant()},
        F{"deadline", [](const T &t) { return value(t.deadline); }, utc(2031, 3, 4, 3, 6, 7), QVariant()},
        F{"isFocus", [](const T &t) { return QVariant(t.isFocus); }, true, false},
        F{"waitingFor", [](const T &t) { return QVariant(t.waitingFor); }, "Carol", QString()},
        F{"file", [](const T &t) { return QVariant(t.file); }, "/gtd/Areas/Work.org", QString()},
        F{"line", [](const T &t) { return whole(t.line); }, whole(42), whole(0)},
    };
    // The row goes through fromRow() and then kanbanTask(), so a field lost in either step fails
    // here. "closed" and "completed_at" join the list, because this table has no field for them.
    expectCarried<T>(
        [](const QJsonObject &row) { return ProjectTask::fromRow(row).kanbanTask(); }, fields,
        QStringList{
            "id", "description", "links", "project", "project_name", "area", "area_name", "waiting_for", "outcome",
            "body", "tags", "created_at", "updated_at", "closed", "completed_at", "archived_at", "focus",
            "scheduled_has_time", "deadline_has_time", "is_done", "is_focus", "recurring"});
}

} // namespace
