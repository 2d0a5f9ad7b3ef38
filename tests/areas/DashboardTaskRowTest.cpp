/*
 * Checks that a task row keeps its values on the way into DashboardRow, DashboardTask and
 * TaskMenuData. Each test builds a table of Field entries, holding a name, a getter, the value
 * expected from a filled row and the default expected without it, and hands it to expectCarried
 * with a function that turns a JSON row into the type under test. DashboardRow is reached by two
 * routes, the whole object and the compact reply, which share one table, while the menu data is
 * reached through DashboardTask. The list of row keys passed last is longer where less of the row
 * is taken.
 */
#include "areas/DashboardRow.h"
#include "areas/DashboardRowsReader.h"
#include "areas/DashboardTask.h"
#include "kit/TaskMenuData.h"
#include "support/QtPrinters.h"
#include "support/TaskRowTable.h"

#include <gtest/gtest.h>

namespace {

using namespace TaskRowTable;

// What the dashboard reads of one task row, from the whole object and from
// the compact form it asks for: every member it holds, and each member's
// default for a row without it.
std::vector<Field<DashboardRow>> dashboardRowFields()
{
    using F = Field<DashboardRow>;
    using T = DashboardRow;
    // The defaults tell two kinds of absence apart: members read through value() fall back to an
    // invalid QVariant, plain strings to a QString. So area and areaId both give area-2 for a
    // filled row, but without it the first has no value and the second is an empty string. Dates
    // are still text at this stage, and the deadline keeps its +02:00 offset.
    return {
        F{"taskId", [](const T &r) { return value(r.taskId); }, "task-7", QVariant()},
        F{"title", [](const T &r) { return QVariant(r.title); }, "Call the printer", QString()},
        F{"state", [](const T &r) { return value(r.state); }, "WAITING", QVariant()},
        F{"file", [](const T &r) { return QVariant(r.file); }, "/gtd/Areas/Work.org", QString()},
        F{"line", [](const T &r) { return whole(r.line); }, whole(42), whole(1)},
        F{"area", [](const T &r) { return value(r.area); }, "area-2", QVariant()},
        F{"areaId", [](const T &r) { return QVariant(r.areaId); }, "area-2", QString()},
        F{"projectRef", [](const T &r) { return QVariant(r.projectRef); }, "project-3", QString()},
        F{"scheduled", [](const T &r) { return value(r.scheduled); }, "2031-02-03T04:05:06Z", QVariant()},
        F{"deadline", [](const T &r) { return value(r.deadline); }, "2031-03-04T05:06:07+02:00", QVariant()},
        F{"completedAt", [](const T &r) { return value(r.completedAt); }, "2031-04-06T09:10:11Z", QVariant()},
        F{"focus", [](const T &r) { return QVariant(r.focus); }, true, false},
        F{"evergreen", [](const T &r) { return QVariant(r.evergreen); }, true, false},
        F{"outcome", [](const T &r) { return value(r.outcome); }, "Launched", QVariant()},
        F{"description", [](const T &r) { return value(r.description); }, "Drawer text", QVariant()},
        F{"effort", [](const T &r) { return value(r.effort); }, "1:30", QVariant()},
    };
}

TEST(DashboardTaskRow, DashboardRowCarriesEveryField)
{
    // The table is returned by value, so the entry added below stays in this test and the compact
    // form's test does not expect it.
    auto fields = dashboardRowFields();
    using F = Field<DashboardRow>;
    // Only the whole object carries the archive stamp (the compact form is
    // asked for tasks).
    fields.push_back(F{"archivedAt", [](const DashboardRow &r) { return value(r.archivedAt); },
                       "2031-05-01T10:11:12Z", QVariant()});
    // Compared with the compact form's list, this one leaves out area and archived_at.
    expectCarried<DashboardRow>(
        [](const QJsonObject &row) { return DashboardRow::fromJson(row); }, fields,
        QStringList{
            "id", "description", "links", "project", "project_name", "area_name", "waiting_for", "outcome", "body",
            "tags", "created_at", "updated_at", "closed", "focus", "scheduled_has_time", "deadline_has_time",
            "is_done", "is_focus", "recurring"});
}

TEST(DashboardTaskRow, DashboardRowFromTheCompactFormCarriesEveryField)
{
    expectCarried<DashboardRow>(
        [](const QJsonObject &row) {
            // The reply is built from the same field list the reader publishes, so a field added
            // to or dropped from that list changes this test's input without an edit here.
            const auto read = DashboardRowsReader::read(compactReply(row, DashboardRowsReader::fields()));
            // A failed read, or one with no row or several, becomes a default DashboardRow. The
            // mismatch then shows up as wrong field values instead of a dereference of an empty
            // result.
            return read && read->size() == 1 ? read->first() : DashboardRow();
        },
        // The compact form asks for neither the area's name nor the archive
        // stamp.
        dashboardRowFields(), QStringList{
            "id", "description", "links", "project", "project_name", "area", "area_name", "waiting_for", "outcome",
            "body", "tags", "created_at", "updated_at", "closed", "archived_at", "focus", "scheduled_has_time",
            "deadline_has_time", "is_done", "is_focus", "recurring"});
}

// The compact form is read through the row's member list: each field the
// dashboard asks for is a member of the row or a text of the drawer.
TEST(DashboardTaskRow, TheCompactFormAsksOnlyForMembersOfTheRow)
{
    const QStringList members = TaskRow::keys();
    const QStringList fields = DashboardRowsReader::fields();
    // The fixed count makes a change to the request a deliberate one. It also guards the loop
    // below, which would pass without checking anything if the list were empty.
    EXPECT_EQ(fields.size(), 17);
    // For a drawer text only the prefix is compared, since such a field names an entry inside the
    // row's properties and not a member of its own.
    for (const QString &field : fields)
        EXPECT_TRUE(members.contains(field) || field.startsWith(QLatin1String("properties.")))
            << field.toStdString();
}

// Follows the row one step further than the tests above: first into the task, then through the
// task into the data of its menu, so a value lost in either step is noticed.
TEST(DashboardTaskRow, DashboardTaskAndItsMenuCarryEveryField)
{
    using F = Field<DashboardTask>;
    using T = DashboardTask;
    const std::vector<F> fields{
        F{"id", [](const T &t) { return QVariant(t.id); }, "task-7", std::nullopt},
        F{"title", [](const T &t) { return QVariant(t.title); }, "Call the printer", QString()},
        F{"state", [](const T &t) { return QVariant(t.state); }, "WAITING", "TODO"},
        F{"file", [](const T &t) { return QVariant(t.file); }, "/gtd/Areas/Work.org", QString()},
        F{"line", [](const T &t) { return whole(t.line); }, whole(42), whole(1)},
        F{"areaId", [](const T &t) { return QVariant(t.areaId); }, "area-2", QString()},
        F{"scheduled", [](const T &t) { return value(t.scheduled); }, utc(2031, 2, 3, 4, 5, 6), QVariant()},
        F{"deadline", [](const T &t) { return value(t.deadline); }, utc(2031, 3, 4, 3, 6, 7), QVariant()},
        F{"effort", [](const T &t) { return value(t.effort); }, "1:30", QVariant()},
    };
    expectCarried<T>(
        [](const QJsonObject &row) { return DashboardTask::fromRow(row); }, fields,
        QStringList{
            "id", "description", "links", "project", "project_id", "project_name", "area", "area_name", "waiting_for",
            "outcome", "body", "tags", "created_at", "updated_at", "closed", "completed_at", "archived_at", "focus",
            "scheduled_has_time", "deadline_has_time", "is_done", "is_focus", "recurring"});

    using M = Field<TaskMenuData>;
    using D = TaskMenuData;
    // The project id and the focus flag expect the same value with and without their row members,
    // so a filled row must not leak either into the menu.
    const std::vector<M> menu{
        M{"id", [](const D &d) { return QVariant(d.id); }, "task-7", std::nullopt},
        M{"title", [](const D &d) { return QVariant(d.title); }, "Call the printer", QString()},
        M{"state", [](const D &d) { return QVariant(d.state); }, "WAITING", "TODO"},
        M{"areaId", [](const D &d) { return QVariant(d.areaId); }, "area-2", QString()},
        // The dashboard's tasks belong to no project and are never in focus.
        M{"projectId", [](const D &d) { return QVariant(d.projectId); }, QString(), QString()},
        M{"isFocus", [](const D &d) { return QVariant(d.isFocus); }, false, false},
        M{"file", [](const D &d) { return QVariant(d.file); }, "/gtd/Areas/Work.org", QString()},
        M{"line", [](const D &d) { return whole(d.line); }, whole(42), whole(1)},
    };
    // This list has properties, scheduled and deadline on top of the task's own, matching the
    // dates and the effort that the menu table does not have.
    expectCarried<D>(
        [](const QJsonObject &row) { return DashboardTask::fromRow(row).menuData(); }, menu,
        QStringList{
            "id", "description", "links", "project", "project_id", "project_name", "area", "area_name", "waiting_for",
            "outcome", "body", "tags", "properties", "scheduled", "deadline", "created_at", "updated_at", "closed",
            "completed_at", "archived_at", "focus", "scheduled_has_time", "deadline_has_time", "is_done", "is_focus",
            "recurring"});
}

} // namespace
