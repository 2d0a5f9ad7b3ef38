#include "clarify/UniversalTaskItem.h"
#include "support/QtPrinters.h"
#include "support/TaskRowTable.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

using namespace TaskRowTable;

// The task editor's record built from one task row carries every field it
// holds, and gives each field's default for a row without the member.
TEST(UniversalTaskItemRow, CarriesEveryField)
{
    using F = Field<UniversalTaskItem>;
    using T = UniversalTaskItem;
    const auto drawer = [](const T &t) {
        return QVariant(QString::fromUtf8(QJsonDocument(t.properties).toJson(QJsonDocument::Compact)));
    };
    const std::vector<F> fields{
        F{"id", [](const T &t) { return QVariant(t.id); }, "task-7", std::nullopt},
        F{"taskId", [](const T &t) { return QVariant(t.taskId); }, "task-7", QString()},
        F{"title", [](const T &t) { return QVariant(t.title); }, "Call the printer", QString()},
        F{"description", [](const T &t) { return QVariant(t.description); }, "About the proofs", QString()},
        F{"state", [](const T &t) { return QVariant(t.state); }, "WAITING", "TODO"},
        // Whom the task waits on comes from the drawer, not the row's member.
        F{"waitingFor", [](const T &t) { return QVariant(t.waitingFor); }, "Carol", QString()},
        F{"file", [](const T &t) { return QVariant(t.file); }, "/gtd/Areas/Work.org", QString()},
        F{"line", [](const T &t) { return whole(t.line); }, whole(42), whole(0)},
        F{"projectId", [](const T &t) { return QVariant(t.projectId); }, "project-3", QString()},
        F{"areaId", [](const T &t) { return QVariant(t.areaId); }, "area-2", QString()},
        F{"scheduled", [](const T &t) { return value(t.scheduled); }, utc(2031, 2, 3, 4, 5, 6), QVariant()},
        // Read as UTC: the editor's date reader ignores an offset.
        F{"deadline", [](const T &t) { return value(t.deadline); }, utc(2031, 3, 4, 5, 6, 7), QVariant()},
        // The row says the scheduled date has no time, though its time is
        // not midnight anywhere.
        F{"scheduledHasTime", [](const T &t) { return QVariant(t.scheduledHasTime); }, false, false},
        F{"deadlineHasTime", [](const T &t) { return QVariant(t.deadlineHasTime); }, true, false},
        F{"isFocus", [](const T &t) { return QVariant(t.isFocus); }, true, false},
        F{"tags", [](const T &t) { return QVariant(t.tags); }, QStringList{"phone", "errand"}, QStringList()},
        F{"properties", drawer, QString::fromUtf8(QJsonDocument(properties()).toJson(QJsonDocument::Compact)),
          QStringLiteral("{}")},
    };
    expectCarried<T>(
        [](const QJsonObject &row) { return UniversalTaskItem::fromJson(row); }, fields,
        QStringList{
            "id", "links", "project", "project_name", "area", "area_name", "waiting_for", "outcome", "body",
            "created_at", "updated_at", "closed", "completed_at", "archived_at", "focus", "is_done", "is_focus",
            "recurring"});

    // Without the flag, the scheduled date's time of day says it has one.
    QJsonObject unflagged = fullRow();
    unflagged.remove(QStringLiteral("scheduled_has_time"));
    EXPECT_TRUE(UniversalTaskItem::fromJson(unflagged).scheduledHasTime);
}

} // namespace
