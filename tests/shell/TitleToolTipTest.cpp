/*
 * Checks that five list models give the same tooltip for the same title. Each helper fills a fresh
 * model with one item carrying that title, finds its row and returns the row's tooltip text. The
 * test at the end runs each helper over a table of raw titles and expected tips. Nothing is shared
 * between runs, so cases can be added or reordered freely.
 */
#include "clarify/InboxTasksModel.h"
#include "data/ProjectItem.h"
#include "data/TaskItem.h"
#include "data/KanbanTask.h"
#include "kit/KanbanCardModel.h"
#include "kit/OrgInlineText.h"
#include "projects/ProjectListOrder.h"
#include "projects/ProjectSidebarModel.h"
#include "review/AgendaDay.h"
#include "review/AgendaRowsModel.h"
#include "tasks/TaskGroup.h"
#include "tasks/TaskListModel.h"

#include <gtest/gtest.h>

#include <functional>

namespace TitleToolTipTest {

// The tooltip a list gives the row showing an item titled `title`.
struct TipCase
{
    // Used only to label failures.
    const char *list;
    std::function<QString(const QString &title)> tipFor;
};

// With a single task set, row 0 is taken as its row without a search.
QString inboxTip(const QString &title)
{
    InboxTasksModel model;
    TaskItem task;
    task.id = QStringLiteral("t1");
    task.title = title;
    model.setTasks({task});
    return model.data(model.index(0), Qt::ToolTipRole).toString();
}

QString projectListTip(const QString &title)
{
    ProjectSidebarModel model;
    ProjectItem project;
    project.id = project.taskId = QStringLiteral("p1");
    project.title = title;
    project.area = QStringLiteral("Work");
    project.areaId = QStringLiteral("work");
    // The area fields are set before this call because the key is computed from the project as it
    // stands here.
    model.rebuild({project}, {}, {ProjectListOrder::areaKey(project)});
    const int row = model.rowOfProject(project.id);
    // A negative row means the project was not listed; "no row" equals no expected tip, so the
    // comparison fails with a readable reason.
    return row < 0 ? QStringLiteral("no row") : model.data(model.index(row), Qt::ToolTipRole).toString();
}

QString agendaTip(const QString &title)
{
    AgendaRowsModel model;
    AgendaDay day;
    TaskItem task;
    task.id = QStringLiteral("t1");
    task.title = title;
    task.state = QStringLiteral("NEXT");
    day.nextActions = {task};
    model.setDay(day);
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        // The row is found by its text, not its position. The comparison uses the shown form: a
        // raw title with markers such as *shared* would not equal a row that displays "shared".
        if (index.data(Qt::DisplayRole).toString() == OrgInlineText::shown(title))
            return index.data(Qt::ToolTipRole).toString();
    }
    return QStringLiteral("no row");
}

QString taskListTip(const QString &title)
{
    TaskListModel model;
    TaskGroup group;
    group.key = QStringLiteral("project:p1");
    group.name = QStringLiteral("Launch");
    TaskItem task;
    task.id = QStringLiteral("t1");
    task.title = title;
    group.tasks = {task};
    model.setGroups({group}, {});
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        // Unlike the agenda, this list is matched on its accessible text, so the search relies on
        // that role being exactly the shown title.
        if (index.data(Qt::AccessibleTextRole).toString() == OrgInlineText::shown(title))
            return index.data(Qt::ToolTipRole).toString();
    }
    return QStringLiteral("no row");
}

QString boardCardTip(const QString &title)
{
    KanbanCardModel model;
    KanbanTask card;
    card.taskId = QStringLiteral("t1");
    card.title = title;
    model.setCards({card});
    return model.data(model.index(0), Qt::ToolTipRole).toString();
}

} // namespace TitleToolTipTest

using namespace TitleToolTipTest;

// Rows that elide a long title give it whole in their tooltip, as shown
// (links by their description, no emphasis markers), then the links'
// targets; a title without links gives just the title.
TEST(TitleToolTips, ElidingRowsGiveTheWholeTitleAsShown)
{
    const TipCase lists[] = {{"inbox", inboxTip},
                             {"project list", projectListTip},
                             {"agenda", agendaTip},
                             {"tasks list", taskListTip},
                             {"board card", boardCardTip}};
    struct TitleCase
    {
        const char *raw;
        const char *tip;
    };
    // The first title has no markup and must come back unchanged. In the second, *shared* loses
    // its asterisks, the link shrinks to "ticket 9", and a new line pairs that description with
    // its target.
    const TitleCase titles[] = {
        {"Ask the landlord whether the balcony railing can be repainted before the spring inspection",
         "Ask the landlord whether the balcony railing can be repainted before the spring inspection"},
        {"Move the *shared* drive per [[https://example.org/t/9][ticket 9]] before the audit",
         "Move the shared drive per ticket 9 before the audit\nticket 9: https://example.org/t/9"},
    };
    for (const TipCase &list : lists) {
        for (const TitleCase &title : titles) {
            SCOPED_TRACE(std::string(list.list) + ": " + title.raw);
            // EXPECT lets the remaining combinations run after a mismatch; std::string makes both
            // texts readable in the failure output.
            EXPECT_EQ(list.tipFor(QString::fromUtf8(title.raw)).toStdString(), std::string(title.tip));
        }
    }
}
