#include "InboxTestSupport.h"

#include "clarify/InboxLoader.h"
#include "data/HalvornClient.h"
#include "support/FakeDaemon.h"
#include "support/TempHome.h"

#include <QDir>
#include <QJsonArray>

namespace {

QByteArray tasksReply(const QString &home)
{
    QJsonArray rows;
    auto row = [&](const char *id, const QString &file, const char *state) {
        rows.append(QJsonObject{{"task_id", id}, {"title", id}, {"file", file}, {"state", state}});
    };
    row("kept", home + "/Org/Inbox.org", "TODO");
    row("someday", home + "/Org/Inbox.org", "SOMEDAY");
    row("project", home + "/Org/Inbox.org", "PROJECT");
    row("fixed-folder", home + "/Documents/GTD/Inbox.org", "TODO");
    row("area", home + "/Org/Areas/Work/Tasks.org", "NEXT");
    return QJsonDocument(QJsonObject{{"success", true}, {"data", rows}}).toJson(QJsonDocument::Compact) + '\n';
}

QStringList idsOf(const QList<TaskItem> &tasks)
{
    QStringList ids;
    for (const TaskItem &t : tasks)
        ids << t.taskId;
    return ids;
}

} // namespace

// halvornd's inbox list answers with the wrong shape: the page falls back to
// every task, filtered to the Inbox.org of the root halvornd is configured
// with (here ~/Org), not to a folder that happens to be named GTD.
TEST(InboxLoaderFallback, UsesTheConfiguredRoot)
{
    TempHome home;
    FakeDaemon daemon(HalvornClient::socketPath());
    ASSERT_TRUE(daemon.isListening()) << daemon.error().toStdString();
    daemon.setReply("gtd", "inbox_tasks", QByteArray(R"({"success":true,"data":{"tasks":[]}})" "\n"));
    daemon.setReply("gtd", "tasks", tasksReply(QDir::homePath()));
    daemon.setReply("config", "get", QByteArray(R"({"success":true,"data":{"gtd_root":"~/Org/"}})" "\n"));

    EXPECT_EQ(idsOf(InboxLoader::loadInboxTasks().value_or(QList<TaskItem>())), (QStringList{"kept", "someday"}));
    QStringList sent;
    for (const QJsonObject &request : daemon.requestObjects())
        sent << request.value("module").toString() + "/" + request.value("cmd").toString();
    EXPECT_EQ(sent, (QStringList{"gtd/inbox_tasks", "gtd/tasks", "config/get"}));
    EXPECT_EQ(daemon.requestObjects().last().value("params").toObject(), (QJsonObject{{"section", "paths"}}));

    // A refused inbox list falls back the same way; with halvornd silent on
    // the configuration, the standard root is used.
    daemon.setReply("gtd", "inbox_tasks", QByteArray(R"({"success":false,"error":"boom"})" "\n"));
    daemon.setReply("config", "get", QByteArray(R"({"success":false,"error":"boom"})" "\n"));
    EXPECT_EQ(idsOf(InboxLoader::loadInboxTasks().value_or(QList<TaskItem>())), QStringList{"fixed-folder"});

    // Both lists refused: the inbox is not known, which is not an empty one.
    daemon.setReply("gtd", "tasks", QByteArray(R"({"success":false,"error":"boom"})" "\n"));
    EXPECT_FALSE(InboxLoader::loadInboxTasks().has_value());
}
