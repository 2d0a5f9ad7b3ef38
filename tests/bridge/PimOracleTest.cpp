#include "support/TempHome.h"
#include "support/ZonedProcess.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

// `reminders list` and `contacts all` over folders of files written in the
// styles of other programs (todoman through vdirsyncer, Thunderbird, Apple,
// Nextcloud, Google, old phones), compared field for field with independent
// readers: python3-icalendar for the VTODOs, python3-vobject for the cards;
// and completing reminders, compared with todoman completing them.
namespace pim_oracle_test {

namespace {
const QString kProgram = QStringLiteral(TARSEL_RESOURCES_DIR "/halvorn-bridge");
const QString kOracle = QStringLiteral(TARSEL_BRIDGE_ORACLE_DIR);
const QString kPython = QStringLiteral("/usr/bin/python3");


// Why the reference reader cannot run here, or nothing when it can.
QString missingModule(const QString &module)
{
    QProcess process;
    process.start(kPython, {"-c", "import " + module});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return kPython + " did not run";
    return process.exitCode() == 0 ? QString() : "the Python module " + module + " is not installed";
}

void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + '/' + QDir(from).relativeFilePath(file);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(target).absolutePath()));
        ASSERT_TRUE(QFile::copy(file, target)) << qPrintable(target);
    }
}

QString line(const QJsonArray &row)
{
    return QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact));
}

// The reference reader's rows, one JSON array a line, in our own spelling.
QStringList oracleRows(const QString &script, const QString &folder)
{
    QStringList rows;
    for (const QByteArray &text : ZonedProcess::run(kPython, {kOracle + '/' + script, folder}).split('\n'))
        if (!text.trimmed().isEmpty())
            rows << line(QJsonDocument::fromJson(text).array());
    rows.sort();
    return rows;
}

QJsonObject bridge(const QByteArray &request)
{
    const QJsonObject reply = QJsonDocument::fromJson(ZonedProcess::run(kProgram, {"query", QString::fromUtf8(request)})).object();
    EXPECT_TRUE(reply.value("success").toBool()) << QJsonDocument(reply).toJson().constData();
    return reply.value("data").toObject();
}

QJsonArray values(const QJsonValue &labelled)
{
    QJsonArray out;
    for (const QJsonValue &item : labelled.toArray())
        out.append(item.toObject().value("value"));
    return out;
}

QStringList without(const QStringList &rows, const QStringList &other)
{
    QStringList out;
    for (const QString &row : rows)
        if (!other.contains(row))
            out << row;
    return out;
}
}

TEST(PimOracleTest, RemindersAgreeWithAnRfc5545Reader)
{
    if (const QString why = missingModule("icalendar"); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    TempHome home;
    const QString folder = home.filePath(".local/share/halvorn/reminders");
    copyTree(kOracle + "/reminders", folder);

    const QJsonObject data = bridge(R"({"module":"reminders","cmd":"list","params":{"include_completed":true}})");
    EXPECT_FALSE(data.contains("skipped_files"));
    QStringList ours;
    for (const QJsonValue &value : data.value("reminders").toArray()) {
        const QJsonObject r = value.toObject();
        ours << line({r.value("list"), r.value("title"), r.value("due_date").toString(), r.value("is_completed"),
                      r.value("priority"), r.value("notes").toString()});
    }
    ours.sort();
    const QStringList theirs = oracleRows("reminders.py", folder);
    ASSERT_EQ(theirs.size(), 19);
    // Where the reference reader departs from the RFC: it decodes each
    // physical line before unfolding, so a fold that splits a character's
    // UTF-8 bytes (folding counts octets, RFC 5545 3.1) garbles it; and it
    // reads a local time the clock shows twice (02:30 on the night summer
    // time ends) as its second occurrence, not its first (RFC 5545 3.3.5).
    const QStringList rfcOnly{
        line({"Shopping", "Kaffee für das Büro und die Küche, bitte nicht vergessen, Ölkännchen auch",
              "2024-04-20T22:00:00Z", false, 0, ""}),
        line({"Work", "Summer-time edge", "2024-10-27T00:30:00Z", false, 5, ""})};
    EXPECT_EQ(without(ours, theirs), rfcOnly);
    const QStringList onlyTheirs = without(theirs, ours);
    ASSERT_EQ(onlyTheirs.size(), 2) << qPrintable(onlyTheirs.join('\n'));
    EXPECT_TRUE(onlyTheirs.first().contains(QChar(0xFFFD))) << qPrintable(onlyTheirs.first());
    EXPECT_EQ(onlyTheirs.at(1), line({"Work", "Summer-time edge", "2024-10-27T01:30:00Z", false, 5, ""}));
}

TEST(PimOracleTest, ContactsAgreeWithAVCardReader)
{
    if (const QString why = missingModule("vobject"); !why.isEmpty())
        GTEST_SKIP() << qPrintable(why);
    TempHome home;
    const QString folder = home.filePath(".local/share/halvorn/contacts");
    copyTree(kOracle + "/contacts", folder);

    const QJsonObject data = bridge(R"({"module":"contacts","cmd":"all","params":{"limit":1000}})");
    EXPECT_FALSE(data.contains("skipped_files"));
    const QStringList theirs = oracleRows("contacts.py", folder);
    ASSERT_EQ(theirs.size(), 13);
    QStringList uids;
    for (const QString &row : theirs)
        uids << QJsonDocument::fromJson(row.toUtf8()).array().at(0).toString();
    QStringList ours;
    QStringList ids;
    for (const QJsonValue &value : data.value("contacts").toArray()) {
        const QJsonObject c = value.toObject();
        const QString id = c.value("id").toString();
        ids << id;
        // A card without a UID has an id of our making; the reference reader has none.
        ours << line({uids.contains(id) ? id : QString(), c.value("given_name"), c.value("family_name"),
                      c.value("nickname").toString(), c.value("organization").toString(), values(c.value("emails")),
                      values(c.value("phones")), c.value("has_image")});
    }
    ours.sort();
    EXPECT_EQ(ours, theirs);
    // Every card can be told apart by its id, those without a UID included.
    EXPECT_EQ(ids.removeDuplicates(), 0);
}

// Completing every reminder of a folder, recurring ones included, leaves
// what todoman's `done` leaves: each occurrence completed, and a recurring
// series going on with its next occurrence.
TEST(PimOracleTest, CompletingRemindersLeavesWhatTodomanLeaves)
{
    const QString todoman = QStringLiteral("/usr/bin/todoman");
    if (!QFileInfo(todoman).isExecutable())
        GTEST_SKIP() << qPrintable(todoman + " is not installed");
    TempHome home;
    const QString folder = home.filePath(".local/share/halvorn/reminders");
    copyTree(kOracle + "/recurring", folder);
    const QString theirsFolder = home.filePath("todoman-lists");
    copyTree(kOracle + "/recurring", theirsFolder);

    const QJsonArray open = bridge(R"({"module":"reminders","cmd":"list"})").value("reminders").toArray();
    ASSERT_EQ(open.size(), 7);
    for (const QJsonValue &value : open) {
        const QJsonObject request{{"module", "reminders"}, {"cmd", "complete"},
                                  {"params", QJsonObject{{"id", value.toObject().value("id")}}}};
        bridge(QJsonDocument(request).toJson(QJsonDocument::Compact));
    }
    QStringList ours;
    const QJsonObject data = bridge(R"({"module":"reminders","cmd":"list","params":{"include_completed":true}})");
    for (const QJsonValue &value : data.value("reminders").toArray()) {
        const QJsonObject r = value.toObject();
        ours << line({r.value("list"), r.value("title"), r.value("due_date").toString(), r.value("is_completed")});
    }
    ours.sort();
    const QStringList theirs = oracleRows("todoman-done.py", theirsFolder);
    ASSERT_EQ(theirs.size(), 13);
    // Where todoman departs from the RFC: it follows the rule in the
    // machine's zone, not in the zone of the due time (a Monday 18:00 in New
    // York is a Tuesday in Berlin, so its next "Thursday" comes a day early).
    EXPECT_EQ(without(ours, theirs), (QStringList{line({"Chores", "Team call", "2027-03-04T23:00:00Z", false})}));
    EXPECT_EQ(without(theirs, ours), (QStringList{line({"Chores", "Team call", "2027-03-03T23:00:00Z", false})}));
}

} // namespace pim_oracle_test
