// Changes to an entry whose drawer or planning line is indented, and whose
// id is still derived: the file afterwards differs from the one before only
// in the lines the change is about, plus the :ID: line the first change
// writes, at the drawer's own indentation.
#include "GtdFixture.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <sys/xattr.h>

using GtdBytesKeptTest = GtdFixture;

namespace {

// The id the daemon lists for the entry of that title (tasks and projects;
// a statistics cookie after the title is ignored).
QString idOfTitle(const QJsonArray &tasks, const QJsonArray &projects, const QString &title)
{
    for (const QJsonArray &list : {tasks, projects})
        for (const QJsonValue &t : list) {
            const QString listed = t.toObject().value(QStringLiteral("title")).toString();
            if (listed == title || listed.startsWith(title + QStringLiteral(" [")))
                return t.toObject().value(QStringLiteral("task_id")).toString();
        }
    return {};
}

} // namespace

TEST_F(GtdBytesKeptTest, FocusOffAndOnCompleteAndReopenKeepAProjectsIndentedDrawer)
{
    const QByteArray head = "#+TITLE: Launch\n"
                            "* PROJECT Launch rocket [0/1]\n";
    const QByteArray tail = "  Notes stay where they are.\n"
                            "** TODO Fuel up\n";
    home->writeFile(QStringLiteral("Documents/GTD/Projects/launch.org"),
                    head + "  :PROPERTIES:\n  :FOCUS: t\n  :END:\n" + tail);
    start();
    const QString id = idOfTitle(ok(QStringLiteral("tasks")).toArray(), ok(QStringLiteral("projects")).toArray(),
                                 QStringLiteral("Launch rocket"));
    ASSERT_TRUE(id.startsWith("h-")) << id.toStdString();
    const QByteArray withId = head + "  :PROPERTIES:\n  :ID: ID\n  :END:\n" + tail;
    const QByteArray focused = head + "  :PROPERTIES:\n  :ID: ID\n  :FOCUS: t\n  :END:\n" + tail;

    // "Remove Focus": the drawer keeps its indentation; the derived id is written into it.
    ok(QStringLiteral("update"), {{"task_id", id}, {"props", QJsonObject{{"FOCUS", QJsonValue::Null}}}});
    EXPECT_EQ(readNormalised("Projects/launch.org", id), withId);
    ok(QStringLiteral("update"), {{"task_id", id}, {"focus", "t"}});
    EXPECT_EQ(readNormalised("Projects/launch.org", id), focused);
    ok(QStringLiteral("set_property"), {{"task_id", id}, {"property", "FOCUS"}, {"value", ""}});
    EXPECT_EQ(readNormalised("Projects/launch.org", id), withId);
    ok(QStringLiteral("set_property"), {{"task_id", id}, {"focus", true}});
    EXPECT_EQ(readNormalised("Projects/launch.org", id), focused);

    // Completing writes CLOSED indented like the drawer; reopening takes exactly that back.
    ok(QStringLiteral("update"), {{"task_id", id}, {"state", "DONE"}});
    EXPECT_EQ(readNormalised("Projects/launch.org", id),
              "#+TITLE: Launch\n* DONE Launch rocket [0/1]\n  CLOSED: [NOW]\n"
              "  :PROPERTIES:\n  :ID: ID\n  :FOCUS: t\n  :END:\n" + tail);
    ok(QStringLiteral("update"), {{"task_id", id}, {"state", "PROJECT"}});
    EXPECT_EQ(readNormalised("Projects/launch.org", id), focused);
}

// One file per case, so that no other entry's indentation decides how a
// new line is indented.
TEST_F(GtdBytesKeptTest, EveryKindOfChangeKeepsTheRestOfTheEntry)
{
    struct Case
    {
        const char *name;
        const char *file;
        const char *title;
        const char *before;
        const char *cmd;
        QJsonObject params; // besides task_id
        const char *after;  // ID: the derived id, [NOW]: a stamp of now
    };
    const std::vector<Case> cases = {
        {"evergreen flag off", "Projects/garden.org", "Garden",
         "* PROJECT Garden\n  :PROPERTIES:\n  :EVERGREEN: t\n  :END:\n",
         "update", {{"props", QJsonObject{{"EVERGREEN", false}}}},
         "* PROJECT Garden\n  :PROPERTIES:\n  :ID: ID\n  :END:\n"},
        {"aligned flag on", "Projects/shed.org", "Shed",
         "* PROJECT Shed\n  :PROPERTIES:\n  :OUTCOME:   Dry tools\n  :HORIZON:   3\n  :END:\n",
         "update", {{"focus", true}},
         "* PROJECT Shed\n  :PROPERTIES:\n  :OUTCOME:   Dry tools\n  :HORIZON:   3\n  :ID:        ID\n  :FOCUS:     t\n  :END:\n"},
        {"waiting-for cleared", "Areas/Personal/calls.org", "Call Bob",
         "* WAITING Call Bob\n  :PROPERTIES:\n  :WAITING_FOR: Bob\n  :END:\n  Asked on Monday.\n",
         "update", {{"state", "TODO"}, {"props", QJsonObject{{"WAITING_FOR", ""}}}},
         "* TODO Call Bob\n  :PROPERTIES:\n  :ID: ID\n  :END:\n  Asked on Monday.\n"},
        {"description cleared, tab indentation", "Areas/Personal/tabs.org", "Sort mail",
         "* TODO Sort mail\n\t:PROPERTIES:\n\t:DESCRIPTION: all of it\n\t:END:\n",
         "update", {{"description", ""}},
         "* TODO Sort mail\n\t:PROPERTIES:\n\t:ID: ID\n\t:END:\n"},
        {"only date cleared", "Areas/Personal/water.org", "Water plants",
         "* TODO Water plants\n  SCHEDULED: <2030-01-10 Thu>\n",
         "update", {{"scheduled", ""}},
         "* TODO Water plants\n  :PROPERTIES:\n  :ID: ID\n  :END:\n"},
        {"date set", "Areas/Personal/pay.org", "Pay rent",
         "* TODO Pay rent\n  :PROPERTIES:\n  :Effort: 0:10\n  :END:\n",
         "update", {{"deadline", "2030-02-01"}},
         "* TODO Pay rent\n  DEADLINE: <2030-02-01 Fri>\n  :PROPERTIES:\n  :Effort: 0:10\n  :ID: ID\n  :END:\n"},
        {"context tag set", "Areas/Personal/phone.org", "Ring Ann",
         "* TODO Ring Ann\n  :PROPERTIES:\n  :Effort: 0:05\n  :END:\n",
         "update", {{"tags", QJsonArray{"@phone"}}},
         "* TODO Ring Ann :@phone:\n  :PROPERTIES:\n  :Effort: 0:05\n  :ID: ID\n  :END:\n"},
        {"area taken off in the inbox", "Inbox.org", "Renew passport",
         "* TODO Renew passport\n  :PROPERTIES:\n  :AREA: personal\n  :END:\n",
         "refile_to_area", {{"area_id", "inbox"}},
         "* TODO Renew passport\n  :PROPERTIES:\n  :ID: ID\n  :END:\n"},
        {"reopened", "Areas/Personal/done.org", "File taxes",
         "* DONE File taxes\n  CLOSED: [2029-12-01 Sat 10:00]\n  :PROPERTIES:\n  :FOCUS: t\n  :END:\n",
         "update", {{"state", "TODO"}, {"props", QJsonObject{{"FOCUS", ""}}}},
         "* TODO File taxes\n  :PROPERTIES:\n  :ID: ID\n  :END:\n"},
    };
    for (const Case &c : cases)
        home->writeFile(QStringLiteral("Documents/GTD/") + c.file, c.before);
    start();
    const QJsonArray tasks = ok(QStringLiteral("tasks")).toArray();
    const QJsonArray projects = ok(QStringLiteral("projects")).toArray();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = idOfTitle(tasks, projects, QString::fromUtf8(c.title));
        ASSERT_TRUE(id.startsWith("h-")) << id.toStdString();
        QJsonObject params = c.params;
        params.insert(QStringLiteral("task_id"), id);
        ok(QString::fromUtf8(c.cmd), params);
        EXPECT_EQ(readNormalised(QString::fromUtf8(c.file), id), QByteArray(c.after));
    }
    // Every id the client held still answers.
    const QJsonArray tasksAfter = ok(QStringLiteral("tasks")).toArray();
    const QJsonArray projectsAfter = ok(QStringLiteral("projects")).toArray();
    for (const Case &c : cases)
        EXPECT_EQ(idOfTitle(tasksAfter, projectsAfter, QString::fromUtf8(c.title)),
                  idOfTitle(tasks, projects, QString::fromUtf8(c.title))) << c.name;
}

// The same for a reference whose drawer held only the link taken off.
TEST_F(GtdBytesKeptTest, AReferenceKeepsItsIndentedDrawerWhenItsLastLinkGoes)
{
    home->writeFile(QStringLiteral("Documents/GTD/References.org"),
                    "* Manual\n  :PROPERTIES:\n  :AREA: personal\n  :END:\n  Page 12.\n");
    start();
    const QJsonArray refs = ok(QStringLiteral("references")).toObject().value("references").toArray();
    ASSERT_EQ(refs.size(), 1);
    const QString id = refs.at(0).toObject().value("ref_id").toString();
    ok(QStringLiteral("update_reference"), {{"ref_id", id}, {"area_id", ""}});
    EXPECT_EQ(readNormalised("References.org", id),
              QByteArray("* Manual\n  :PROPERTIES:\n  :ID: ID\n  :MODIFIED: [NOW]\n  :END:\n  Page 12.\n"));
}

// What the user set on a file besides its bytes stays through halvornd's
// edits (its group and extended attributes); a file the user made read-only
// is not written, and the reply says why.
TEST_F(GtdBytesKeptTest, AFilesGroupAndAttributesStayAndAReadOnlyFileIsRefused)
{
    const QByteArray inbox = QFile::encodeName(gtd(QStringLiteral("Inbox.org")));
    ASSERT_EQ(::chown(inbox.constData(), uid_t(-1), 65534), 0);
    ASSERT_EQ(::chmod(inbox.constData(), 0660), 0);
    ASSERT_EQ(::lsetxattr(inbox.constData(), "user.shared", "team", 4, 0), 0);
    start();
    ok(QStringLiteral("update"), {{"task_id", "t-milk"}, {"state", "DONE"}});
    ASSERT_TRUE(read(QStringLiteral("Inbox.org")).contains("* DONE Buy milk"));
    struct stat st {};
    ASSERT_EQ(::lstat(inbox.constData(), &st), 0);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    char value[16] = {};
    EXPECT_EQ(::lgetxattr(inbox.constData(), "user.shared", value, sizeof value), 4);
    EXPECT_STREQ(value, "team");

    ASSERT_EQ(::chmod(inbox.constData(), 0444), 0);
    const QByteArray before = read(QStringLiteral("Inbox.org"));
    const QJsonObject r = reply(QStringLiteral("update"), {{"task_id", "t-milk"}, {"state", "TODO"}});
    EXPECT_FALSE(r.value("success").toBool());
    const QString error = r.value("error").toString();
    EXPECT_TRUE(error.contains("Inbox.org") && error.contains("read-only")) << error.toStdString();
    EXPECT_EQ(read(QStringLiteral("Inbox.org")), before);
    EXPECT_EQ(QDir(gtd(QString())).entryList(QDir::Files | QDir::Hidden),
              QStringList({"Archive.org", "Inbox.org"}));
}
