#include "bridge/RemindersProvider.h"
#include "support/TempHome.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QJsonArray>
#include <future>
#include <gtest/gtest.h>

// A namespace of its own: test files are compiled together in batches.
namespace reminder_file_safety_test {

namespace {
const QString kRoot = QStringLiteral(".local/share/halvorn/reminders/");

BridgeResponse call(const QString &cmd, const QJsonObject &params = {})
{
    return RemindersProvider().handle(cmd, params.isEmpty() ? std::nullopt : std::optional<QJsonObject>(params));
}

QJsonObject data(const BridgeResponse &response)
{
    EXPECT_TRUE(response.success) << (response.error ? qPrintable(*response.error) : "");
    return response.data.value_or(QJsonValue()).toObject();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lines a change writes anew each time.
QByteArray withoutStamps(QByteArray text)
{
    QList<QByteArray> kept;
    for (const QByteArray &line : text.split('\n'))
        if (!line.startsWith("DTSTAMP:") && !line.startsWith("LAST-MODIFIED:"))
            kept.append(line);
    return kept.join('\n');
}

class ReminderFileSafetyTest : public ::testing::Test
{
protected:
    void SetUp() override { home.writeFile(kRoot + "inbox/displayname", "Inbox"); }
    QString file(const QString &name) const { return home.path() + "/" + kRoot + "inbox/" + name; }
    TempHome home;
};
}

// A change rewrites only the lines it means to: todoman's and other
// writers' properties stay byte for byte, folded lines and all.
TEST_F(ReminderFileSafetyTest, UpdateKeepsEveryUntouchedLine)
{
    const QByteArray original =
        "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//todoman//EN\nBEGIN:VTODO\nUID:keep\nSUMMARY:Old title\n"
        "PRIORITY:high\nCATEGORIES:home,errands\nDTSTAMP:20240101T000000Z\n"
        "DESCRIPTION:a long note that goes on and on\\, folded by its writer at a p\n lace of its choosing\n"
        "X-APPLE-SORT-ORDER:12\nBEGIN:VALARM\nACTION:DISPLAY\nTRIGGER:-PT5M\nEND:VALARM\nEND:VTODO\nEND:VCALENDAR\n";
    home.writeFile(kRoot + "inbox/keep.ics", original);

    const QJsonObject record = data(call("update", {{"id", "keep"}, {"title", "New; title, with \\ marks"}}));
    EXPECT_EQ(record.value("title").toString(), "New; title, with \\ marks");
    EXPECT_EQ(record.value("priority").toInt(), 0);
    EXPECT_EQ(record.value("notes").toString(), "a long note that goes on and on, folded by its writer at a place of its choosing");

    QByteArray expected = original;
    expected.replace("SUMMARY:Old title\n", "SUMMARY:New\\; title\\, with \\\\ marks\n");
    const QByteArray written = readAll(file("keep.ics"));
    EXPECT_EQ(withoutStamps(written), withoutStamps(expected));
    EXPECT_TRUE(written.contains("\nLAST-MODIFIED:")) << written.constData();
    // The new line sits with the properties, before the alarm.
    EXPECT_LT(written.indexOf("LAST-MODIFIED:"), written.indexOf("BEGIN:VALARM"));
}

// Uncompleting clears what completing set, PERCENT-COMPLETE included.
TEST_F(ReminderFileSafetyTest, UncompletingClearsPercentComplete)
{
    home.writeFile(kRoot + "inbox/done.ics",
                   "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:done\r\nSUMMARY:Done\r\nSTATUS:COMPLETED\r\n"
                   "COMPLETED:20240101T100000Z\r\nPERCENT-COMPLETE:100\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    EXPECT_FALSE(data(call("update", {{"id", "done"}, {"completed", false}})).value("is_completed").toBool());
    const QByteArray written = readAll(file("done.ics"));
    EXPECT_FALSE(written.contains("PERCENT-COMPLETE")) << written.constData();
    EXPECT_FALSE(written.contains("COMPLETED:")) << written.constData();
    EXPECT_TRUE(written.contains("STATUS:NEEDS-ACTION\r\n"));
}

// A file with a line the bridge cannot read is left alone, with a reason.
TEST_F(ReminderFileSafetyTest, UnreadableLineMeansNoRewrite)
{
    const QByteArray original = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:odd\r\nSUMMARY:Odd\r\n"
                                "just some words\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    home.writeFile(kRoot + "inbox/odd.ics", original);
    EXPECT_EQ(data(call("get", {{"id", "odd"}})).value("title").toString(), "Odd");
    for (const char *cmd : {"update", "complete", "delete"}) {
        const BridgeResponse reply = call(cmd, {{"id", "odd"}, {"title", "x"}});
        EXPECT_FALSE(reply.success) << cmd;
        EXPECT_TRUE(reply.error.value_or("").contains("odd.ics cannot be read cleanly")) << qPrintable(*reply.error);
        EXPECT_EQ(readAll(file("odd.ics")), original) << cmd;
    }
}

// Priorities are 0 to 9; anything else is refused and nothing is written.
TEST_F(ReminderFileSafetyTest, PriorityOutsideTheScaleIsRefused)
{
    home.writeFile(kRoot + "inbox/p.ics",
                   "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:p\r\nSUMMARY:P\r\nPRIORITY:5\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    const QByteArray before = readAll(file("p.ics"));
    for (const qint64 priority : {qint64(-1), qint64(10), qint64(4294967297LL), qint64(9007199254740993LL)}) {
        const BridgeResponse update = call("update", {{"id", "p"}, {"priority", priority}});
        EXPECT_EQ(update.error.value_or(""),
                  QString("Failed to update: priority must be a whole number from 0 to 9, not %1").arg(priority));
        EXPECT_FALSE(call("create", {{"title", "x"}, {"priority", priority}}).success);
    }
    EXPECT_EQ(readAll(file("p.ics")), before);
    EXPECT_EQ(data(call("lists")).value("count").toInt(), 1);
    EXPECT_EQ(data(call("list")).value("count").toInt(), 1); // no reminder was created
    EXPECT_EQ(data(call("update", {{"id", "p"}, {"priority", 9}})).value("priority").toInt(), 9);
}

// Two changes of one reminder at the same moment both arrive, every round.
TEST_F(ReminderFileSafetyTest, ConcurrentUpdatesOfOneReminderAreBothKept)
{
    for (int round = 0; round < 40; ++round) {
        const QString uid = QString("r%1").arg(round);
        home.writeFile(kRoot + "inbox/" + uid + ".ics",
                       "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:" + uid.toUtf8()
                           + "\r\nSUMMARY:Start\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
        auto first = std::async(std::launch::async, [&] { return call("update", {{"id", uid}, {"title", "Titled"}}); });
        auto second = std::async(std::launch::async, [&] { return call("update", {{"id", uid}, {"notes", "Noted"}}); });
        ASSERT_TRUE(first.get().success);
        ASSERT_TRUE(second.get().success);
        const QJsonObject record = data(call("get", {{"id", uid}}));
        ASSERT_EQ(record.value("title").toString(), "Titled") << "round " << round;
        ASSERT_EQ(record.value("notes").toString(), "Noted") << "round " << round;
    }
}

} // namespace reminder_file_safety_test
