#include "halvornd/store/GtdStore.h"
#include "halvornd/gtd/TaskViews.h"

#include "support/TempHome.h"

#include <QJsonDocument>
#include <QTimeZone>

#include <gtest/gtest.h>

// The parallel serialisation of the task list gives the bytes of the plain one,
// whatever mix of empty and full files the tree has.
TEST(TaskViewsTest, TheParallelTaskListHasTheBytesOfTheSerialOne)
{
    TempHome home;
    home.writeFile(QStringLiteral("GTD/Inbox.org"), "* TODO Inbox one\n* Plain note\n");
    home.writeFile(QStringLiteral("GTD/Areas/Work/empty.org"), "#+TITLE: Nothing here\n");
    home.writeFile(QStringLiteral("GTD/Areas/Work/a.org"),
                   "* PROJECT Launch [0/1]\n:PROPERTIES:\n:ID: p-launch\n:END:\n** NEXT Draft \"notes\" :work:\n");
    home.writeFile(QStringLiteral("GTD/Projects/b.org"), "* TODO Linked\n:PROPERTIES:\n:PROJECT: p-launch\n:END:\n");
    home.writeFile(QStringLiteral("GTD/Projects/c.org"), "");
    GtdSettings settings;
    settings.workspaces.append(Workspace{QStringLiteral("default"), home.filePath(QStringLiteral("GTD"))});
    GtdStore store(settings);
    store.scanAll();
    const auto model = store.model();
    const TaskViews views(*model, QDateTime(QDate(2030, 1, 1), QTime(12, 0), QTimeZone::utc()));
    ASSERT_EQ(views.tasks().size(), 5);
    EXPECT_EQ(views.tasksJson(), QJsonDocument(views.tasks()).toJson(QJsonDocument::Compact));

    GtdStore none(settings);
    EXPECT_EQ(TaskViews(*none.model()).tasksJson(), QByteArray("[]"));
}
