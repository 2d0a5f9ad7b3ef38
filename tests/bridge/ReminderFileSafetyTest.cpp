#include "bridge/DateFormatters.h"
#include "bridge/RemindersProvider.h"
#include "support/TempHome.h"
#include "support/QtPrinters.h"

#include "platform/SafeFileWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <atomic>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <iostream>
#include <thread>
#include <unistd.h>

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

// A file the bridge cannot read cleanly (a line that is not a content line,
// bytes that are not UTF-8) is read as far as it goes but left alone, with
// a reason.
TEST_F(ReminderFileSafetyTest, UnreadableFileMeansNoRewrite)
{
    const struct
    {
        const char *name;
        QByteArray line;
    } cases[] = {
        {"a line of words", "just some words\r\n"},
        {"Latin-1 bytes", "DESCRIPTION:Caf\xe9 cr\xe8me\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray original = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:odd\r\nSUMMARY:Odd\r\n" + c.line
                                    + "END:VTODO\r\nEND:VCALENDAR\r\n";
        home.writeFile(kRoot + "inbox/odd.ics", original);
        EXPECT_EQ(data(call("get", {{"id", "odd"}})).value("title").toString(), "Odd");
        for (const char *cmd : {"update", "complete", "delete"}) {
            const BridgeResponse reply = call(cmd, {{"id", "odd"}, {"title", "x"}});
            EXPECT_FALSE(reply.success) << cmd;
            EXPECT_TRUE(reply.error.value_or("").contains("odd.ics cannot be read cleanly")) << qPrintable(reply.error.value_or(""));
            EXPECT_EQ(readAll(file("odd.ics")), original) << cmd;
        }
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

// Control characters in a title (NUL, ESC, BEL, line breaks) never reach the
// file: a title becomes one line of text; notes keep their line breaks only.
TEST_F(ReminderFileSafetyTest, ControlCharactersAreLeftOutOfWrittenText)
{
    home.writeFile(kRoot + "inbox/c.ics",
                   "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:c\r\nSUMMARY:C\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
    const QString hostile = QString::fromUtf8("Pay\0 the\x1b[31m bill\x07\r\n now\x7f", 26);
    const QJsonObject record = data(call("update", {{"id", "c"}, {"title", hostile}, {"notes", QString::fromUtf8("one\ntwo\x1b\x00", 9)}}));
    EXPECT_EQ(record.value("title").toString(), "Pay the [31m bill now");
    const QByteArray written = readAll(file("c.ics"));
    EXPECT_TRUE(written.contains("SUMMARY:Pay the [31m bill now\r\n")) << written.constData();
    EXPECT_TRUE(written.contains("DESCRIPTION:one\\ntwo\r\n")) << written.constData();
    const QJsonObject created = data(call("create", {{"title", QString::fromUtf8("Ring\x07\x07 Ann", 10)}}));
    EXPECT_EQ(created.value("title").toString(), "Ring Ann");
    EXPECT_FALSE(call("create", {{"title", QString::fromUtf8("\x1b\x07", 2)}}).success);
    for (const QString &name : QDir(home.path() + "/" + kRoot + "inbox").entryList({"*.ics"}, QDir::Files)) {
        const QByteArray text = readAll(file(name));
        for (const char c : text)
            EXPECT_FALSE((c >= 0 && c < 0x20 && c != '\r' && c != '\n') || c == 0x7f) << name.toStdString() << ": " << int(c);
    }
}

// A new due date keeps the form the item's due date has: its zone, UTC, or
// floating local time. The second showing of a time the clock shows twice
// cannot be written in its zone (it would read as the first): it is written
// in UTC.
TEST_F(ReminderFileSafetyTest, ChangingTheDueDateKeepsItsZone)
{
    struct Case
    {
        const char *uid, *before, *due, *after;
    };
    for (const Case &c : {Case{"berlin", "DUE;TZID=Europe/Berlin:20240301T090000", "2024-07-05T10:00:00Z",
                               "DUE;TZID=Europe/Berlin:20240705T120000"},
                          Case{"own", "DUE;TZID=\"My Zone\":20240301T090000", "2024-07-05T10:00:00Z",
                               "DUE;TZID=My Zone:20240705T130000"},
                          Case{"utc", "DUE:20240301T090000Z", "2024-07-05T10:00:00Z", "DUE:20240705T100000Z"},
                          Case{"first-showing", "DUE;TZID=America/New_York:20270301T090000", "2027-11-07T05:30:00Z",
                               "DUE;TZID=America/New_York:20271107T013000"},
                          Case{"second-showing", "DUE;TZID=America/New_York:20270301T090000", "2027-11-07T06:30:00Z",
                               "DUE:20271107T063000Z"}}) {
        SCOPED_TRACE(c.uid);
        // "My Zone" is defined by the file alone: UTC+3 all year.
        home.writeFile(kRoot + "inbox/" + c.uid + ".ics",
                       QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTIMEZONE\r\nTZID:My Zone\r\nBEGIN:STANDARD\r\n"
                                  "DTSTART:19700101T000000\r\nTZOFFSETFROM:+0300\r\nTZOFFSETTO:+0300\r\nEND:STANDARD\r\n"
                                  "END:VTIMEZONE\r\nBEGIN:VTODO\r\nUID:") + c.uid + "\r\nSUMMARY:Due\r\n" + c.before
                           + "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
        const QJsonObject record = data(call("update", {{"id", c.uid}, {"due_date", c.due}}));
        const QByteArray written = readAll(file(QString::fromLatin1(c.uid) + ".ics"));
        EXPECT_TRUE(written.contains(QByteArray(c.after) + "\r\n")) << written.constData();
        EXPECT_EQ(record.value("due_date").toString(), c.due);
    }
}

// A reminder file or list folder that is a symbolic link to somewhere
// outside the reminders folder is read, never written; the reply says why.
TEST_F(ReminderFileSafetyTest, LinksOutOfTheRootAreReadButNeverWritten)
{
    const QByteArray outside = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:far\r\nSUMMARY:Far away\r\n"
                               "END:VTODO\r\nEND:VCALENDAR\r\n";
    home.writeFile("elsewhere/far.ics", outside);
    ASSERT_EQ(::symlink(QFile::encodeName(home.filePath("elsewhere/far.ics")).constData(),
                        QFile::encodeName(file("far.ics")).constData()), 0);
    home.writeFile("elsewhere-list/displayname", "Linked");
    ASSERT_EQ(::symlink(QFile::encodeName(home.filePath("elsewhere-list")).constData(),
                        QFile::encodeName(home.filePath(kRoot + "linked")).constData()), 0);

    EXPECT_EQ(data(call("get", {{"id", "far"}})).value("title").toString(), "Far away");
    for (const auto &[cmd, params] : {std::pair{"update", QJsonObject{{"id", "far"}, {"title", "Near"}}},
                                      {"complete", QJsonObject{{"id", "far"}}},
                                      {"delete", QJsonObject{{"id", "far"}}},
                                      {"create", QJsonObject{{"title", "New"}, {"list", "Linked"}}}}) {
        SCOPED_TRACE(cmd);
        const BridgeResponse reply = call(cmd, params);
        EXPECT_FALSE(reply.success);
        EXPECT_TRUE(reply.error.value_or("").contains("a symbolic link leads there")) << qPrintable(reply.error.value_or(""));
    }
    EXPECT_EQ(readAll(home.filePath("elsewhere/far.ics")), outside);
    EXPECT_EQ(QDir(home.filePath("elsewhere-list")).entryList(QDir::Files | QDir::Hidden), QStringList({"displayname"}));
    EXPECT_TRUE(QFileInfo(file("far.ics")).isSymLink());
}

// Another program (vdirsyncer, todoman, an editor) saves the reminder's
// file again and again while the bridge updates the reminder: each of its
// saves adds a line, by renaming a new file into place or by rewriting the
// file in place. None of its saves is lost (a save that landed in the file
// the bridge had just swapped out is kept beside it, and only such a save),
// and the reminder is never reported missing.
TEST_F(ReminderFileSafetyTest, AnotherProgramSavingTheFileLosesNoSave)
{
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "in place" : "by rename");
        const QString name = inPlace ? QStringLiteral("race-in-place.ics") : QStringLiteral("race-rename.ics");
        const QString uid = inPlace ? QStringLiteral("race-in-place") : QStringLiteral("race-rename");
        home.writeFile(kRoot + "inbox/" + name, "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTODO\r\nUID:" + uid.toUtf8()
                                                     + "\r\nSUMMARY:Start\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
        const QByteArray local = QFile::encodeName(file(name));
        const QByteArray temp = QFile::encodeName(home.path() + "/other-program.tmp");
        std::atomic<bool> stop{false};
        std::atomic<int> saves{0};
        std::thread other([&] {
            while (!stop.load()) {
                QByteArray text = readAll(file(name));
                const qsizetype end = text.indexOf("END:VTODO");
                if (end < 0)
                    continue; // caught the bridge's own file half-way: not possible, but read again
                text.insert(end, "X-OTHER-" + QByteArray::number(saves.load() + 1) + ":1\r\n");
                const int fd = inPlace ? ::open(local.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC)
                                       : ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (fd < 0)
                    break;
                const bool whole = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size());
                ::close(fd);
                if (!whole || (!inPlace && ::rename(temp.constData(), local.constData()) != 0))
                    break;
                ++saves;
                // Saves come in bursts, as a syncing program's do: between
                // bursts the bridge's own updates have a chance to land.
                std::this_thread::sleep_for(std::chrono::milliseconds(saves.load() % 10 == 0 ? 20 : 1));
            }
        });
        int updated = 0, failed = 0, missing = 0;
        // 150 updates, and more until one was written (on a busy machine the
        // other program may win every race for a while).
        for (int n = 0; n < 150 || (updated == 0 && n < 2000); ++n) {
            const BridgeResponse reply = call("update", {{"id", uid}, {"title", QString("Title %1").arg(n)}});
            if (reply.success) {
                ++updated;
            } else {
                ++failed;
                missing += reply.error.value_or("").contains("not found");
            }
        }
        stop = true;
        other.join();
        SafeFileWriter::settleLateWrites();

        QByteArray kept = readAll(file(name));
        const QStringList copies =
            QDir(home.path() + "/" + kRoot + "inbox").entryList({name + ".late-write-*"}, QDir::Files);
        int needless = 0;
        for (const QString &beside : copies) {
            // A copy is kept only for a save of the other program found
            // nowhere else.
            const QByteArray copy = readAll(file(beside));
            bool own = false;
            for (const QByteArray &line : copy.split('\n'))
                own = own || (line.startsWith("X-OTHER-") && !kept.contains(line + '\n'));
            needless += !own;
            kept += copy;
        }
        int lost = 0;
        for (int n = 1; n <= saves.load(); ++n)
            lost += !kept.contains("X-OTHER-" + QByteArray::number(n) + ":1\r\n");
        std::cout << (inPlace ? "in place" : "by rename") << ": " << saves.load() << " saves by the other program, " << lost
                  << " lost, " << copies.size() << " kept beside (" << needless << " needlessly); " << updated + failed << " updates, " << updated << " written, " << failed << " refused (" << missing
                  << " as not found)\n";
        if (lost || missing)
            std::cout << "file now:\n" << readAll(file(name)).constData() << "files: "
                      << QDir(home.path() + "/" + kRoot + "inbox").entryList(QDir::Files | QDir::Hidden).join(' ').toStdString()
                      << '\n';
        EXPECT_EQ(lost, 0);
        EXPECT_EQ(needless, 0);
        EXPECT_EQ(missing, 0);
        EXPECT_GT(saves.load(), 0);
        EXPECT_GT(updated, 0);
    }
}

} // namespace reminder_file_safety_test
