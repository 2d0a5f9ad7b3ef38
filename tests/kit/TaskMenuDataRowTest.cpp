#include "data/TaskItem.h"
#include "kit/TaskMenuData.h"
#include "support/QtPrinters.h"
#include "support/TaskRowTable.h"

#include <gtest/gtest.h>

namespace {

using namespace TaskRowTable;

// What the task context menu shows and sends for a task of the lists, from
// one task row: every field it holds, each field's default for a row without
// the member, and halvornd's id (never a made-up one) as the task's id.
TEST(TaskMenuDataRow, CarriesEveryFieldOfATaskRow)
{
    using F = Field<TaskMenuData>;
    using T = TaskMenuData;
    const std::vector<F> fields{
        F{"id", [](const T &t) { return QVariant(t.id); }, "task-7", QString()},
        F{"title", [](const T &t) { return QVariant(t.title); }, "Call the printer", QString()},
        F{"state", [](const T &t) { return QVariant(t.state); }, "WAITING", "TODO"},
        F{"areaId", [](const T &t) { return QVariant(t.areaId); }, "area-2", QString()},
        F{"projectId", [](const T &t) { return QVariant(t.projectId); }, "project-3", QString()},
        F{"file", [](const T &t) { return QVariant(t.file); }, "/gtd/Areas/Work.org", QString()},
        F{"line", [](const T &t) { return whole(t.line); }, whole(42), whole(0)},
        F{"isFocus", [](const T &t) { return QVariant(t.isFocus); }, true, false},
        F{"lists", [](const T &t) { return whole(t.availableProjects.size() + t.availableAreas.size()); }, whole(0),
          whole(0)},
    };
    expectCarried<T>(
        [](const QJsonObject &row) { return TaskMenuData::forTask(TaskItem::fromJson(row)); }, fields,
        QStringList{
            "id", "description", "links", "project", "project_name", "area", "area_name", "waiting_for", "outcome",
            "body", "tags", "scheduled", "deadline", "created_at", "updated_at", "closed", "completed_at",
            "archived_at", "focus", "scheduled_has_time", "deadline_has_time", "is_done", "is_focus", "recurring"});
}

} // namespace
