/*
 * Each test writes config.yaml before start(), sends requests to the daemon and compares the org
 * files on disk with the expected text. To run under another setting, a test stops and resets the
 * daemon, rewrites the config and calls start() again. The replies and the files are checked
 * together, so a setting must show in what is written and not just in what is reported.
 */
#include "GtdFixture.h"

#include <QFile>
#include <QJsonArray>

#include <unistd.h>

// The `org` settings of config.yaml that change how halvornd writes files.
class OrgSettingsTest : public GtdFixture
{
protected:
    // The lines go in directly below "org:", so the caller supplies their indentation and the
    // final newline.
    void configure(const QByteArray &orgLines)
    {
        home->writeFile(QStringLiteral(".config/halvorn/config.yaml"), "org:\n" + orgLines);
    }

    // Asks the daemon for its tasks, so start() must come first. The first task with this title
    // wins, and no match gives an empty string.
    QString idOf(const QString &title)
    {
        for (const QJsonValue &t : ok(QStringLiteral("tasks")).toArray())
            if (t.toObject().value("title").toString() == title)
                return t.toObject().value("id").toString();
        return {};
    }
};

TEST_F(OrgSettingsTest, AssignIdsOnScanWritesTheDerivedIdsOnlyWhenAskedTo)
{
    const QByteArray plain = "#+TITLE: Plain\n* TODO First\n* NEXT Second\nSome body.\n";
    home->writeFile(QStringLiteral("Documents/GTD/Areas/Personal/plain.org"), plain);
    {
        start();
        // The file holds no :ID: here, yet the reply must carry one.
        EXPECT_FALSE(idOf("First").isEmpty());
        EXPECT_EQ(read("Areas/Personal/plain.org"), plain) << "a scan rewrote a file while the setting is off";
        ASSERT_EQ(daemon->stop(), 0);
        daemon.reset();
    }
    configure("    assign_ids_on_scan: true\n");
    start();
    const QString first = idOf("First");
    const QString second = idOf("Second");
    ASSERT_TRUE(first.startsWith("h-")) << first.toStdString();
    // The expected text is built from the ids in the replies, so the file must hold the same ones.
    // Each drawer sits right below its heading, which moves "Some body." to after the :END: of
    // Second.
    EXPECT_EQ(read("Areas/Personal/plain.org"),
              "#+TITLE: Plain\n* TODO First\n:PROPERTIES:\n:ID: " + first.toUtf8() + "\n:END:\n"
              "* NEXT Second\n:PROPERTIES:\n:ID: " + second.toUtf8() + "\n:END:\nSome body.\n");
    // Files whose headings all had ids are not touched.
    EXPECT_EQ(read("Projects/trip.org").count(":ID:"), 2);
}

TEST_F(OrgSettingsTest, AnEditorLockIsAConflictOnlyWhenRespected)
{
    const QString lock = gtd("Areas/Personal/.#house.org");
    // Editors leave a dangling symbolic link as their lock.
    ASSERT_EQ(::symlink("someone@host.1234:1700000000", QFile::encodeName(lock).constData()), 0);
    configure("    respect_editor_locks: true\n");
    start();
    const QByteArray before = read("Areas/Personal/house.org");
    const QJsonObject refused = reply(QStringLiteral("update"), {{"task_id", "t-door"}, {"state", "NEXT"}});
    EXPECT_FALSE(refused.value("success").toBool());
    EXPECT_EQ(refused.value("code").toString(), "conflict");
    EXPECT_EQ(refused.value("error").toString(), "file is being edited");
    EXPECT_EQ(read("Areas/Personal/house.org"), before);
    // Other files are written as usual.
    ok(QStringLiteral("update"), {{"task_id", "t-milk"}, {"state", "NEXT"}});

    // The lock link stays in place for the second run, so the setting alone decides that the same
    // update now succeeds.
    ASSERT_EQ(daemon->stop(), 0);
    daemon.reset();
    configure("    respect_editor_locks: false\n");
    start();
    ok(QStringLiteral("update"), {{"task_id", "t-door"}, {"state", "NEXT"}});
    EXPECT_TRUE(read("Areas/Personal/house.org").contains("* NEXT Fix door\n"));
}

TEST_F(OrgSettingsTest, PropertyIndentDecidesWhereNewPlanningLinesStart)
{
    struct Case { QByteArray setting; QByteArray expected; };
    // Each expected text includes the heading line, which pins the column where SCHEDULED starts:
    // 0 for "auto" and "none", 2 for "heading", the width of "* ".
    const Case cases[] = {
        {"auto", "* TODO Buy milk\nSCHEDULED: <2030-03-01 Fri>\n"},
        {"none", "* TODO Buy milk\nSCHEDULED: <2030-03-01 Fri>\n"},
        {"heading", "* TODO Buy milk\n  SCHEDULED: <2030-03-01 Fri>\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting.toStdString());
        // The previous case left its SCHEDULED line in Inbox.org, so the tree is written anew
        // before each start.
        writeTree();
        configure("    property_indent: \"" + c.setting + "\"\n");
        start();
        ok(QStringLiteral("update"), {{"task_id", "t-milk"}, {"scheduled", "2030-03-01"}});
        EXPECT_TRUE(read("Inbox.org").contains(c.expected)) << read("Inbox.org").toStdString();
        ASSERT_EQ(daemon->stop(), 0);
        daemon.reset();
    }
}
