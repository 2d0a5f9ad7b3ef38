#include "halvornd/store/GtdStore.h"
#include "halvornd/gtd/TaskRowsCache.h"
#include "halvornd/gtd/TaskViews.h"
#include "halvornd/server/Dispatcher.h"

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
    // The projects reply too, in the envelope of every other reply.
    EXPECT_EQ(views.projectsJson(Dispatcher::sortedSuccessPrefix, Dispatcher::sortedSuccessSuffix),
              Dispatcher::success(views.projects()));

    GtdStore none(settings);
    EXPECT_EQ(TaskViews(*none.model()).tasksJson(), QByteArray("[]"));
}

// Rows kept per file are reused only while they are still right: after each
// change the cached reply has the bytes of one built from nothing, also for
// a file that did not change but whose rows read another file or the areas.
TEST(TaskViewsTest, KeptRowsFollowEveryChangeTheyDependOn)
{
    TempHome home;
    const QString root = home.filePath(QStringLiteral("GTD"));
    home.writeFile(QStringLiteral("GTD/Areas/Work/a.org"),
                   "* PROJECT Launch [0/1]\n:PROPERTIES:\n:ID: p-launch\n:END:\n** NEXT Draft\n");
    home.writeFile(QStringLiteral("GTD/Projects/b.org"),
                   "* TODO Linked\n:PROPERTIES:\n:ID: t-linked\n:PROJECT: p-launch\n:END:\n* TODO Alone\n");
    GtdSettings settings;
    settings.workspaces.append(Workspace{QStringLiteral("default"), root});
    settings.areas.append(AreaConfig{QStringLiteral("work"), QStringLiteral("Work")});
    settings.areas.last().dir = QStringLiteral("Areas/Work");
    GtdStore store(settings);
    store.scanAll();
    TaskRowsCache cache;
    auto expectFresh = [&](const char *step) {
        SCOPED_TRACE(step);
        const auto model = store.model();
        EXPECT_EQ(cache.reply(*model), Dispatcher::successReply(TaskViews(*model).tasksJson()));
    };
    auto rewrite = [&](const QString &rel, const QByteArray &from, const QByteArray &to) {
        home.writeFile("GTD/" + rel, home.readFile("GTD/" + rel).replace(from, to));
        store.reloadFile(root + '/' + rel);
    };
    expectFresh("first");
    expectFresh("unchanged");
    rewrite(QStringLiteral("Areas/Work/a.org"), "Launch", "Lift-off");       // b.org's linked task shows the new name
    expectFresh("project renamed in another file");
    rewrite(QStringLiteral("Areas/Work/a.org"), "** NEXT Draft\n", "** NEXT Draft\n* TODO Copy\n:PROPERTIES:\n:ID: t-linked\n:END:\n");
    expectFresh("an earlier file takes the id");                             // b.org's task becomes t-linked~2
    settings.areas.last().name = QStringLiteral("Day job");
    store.setSettings(settings);
    store.scanAll();
    expectFresh("area renamed");
    rewrite(QStringLiteral("Projects/b.org"), "Alone", "On its own");
    expectFresh("own file edited");
}
