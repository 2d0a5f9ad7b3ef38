/*
 * Checks the process-wide log: its bounded list of entries, their text form, the export to a file,
 * the routing of Qt's messages and the log file on disk. Entries are shared by the whole process,
 * so a test that counts them or reads the first one calls Logger::clear() beforehand. Tests that
 * touch the disk create a TempHome first and work with paths below it. What was logged is read
 * back through entries(), or from the log file after a flush().
 */
#include "base/Logger.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <thread>
#include <vector>
#include <gtest/gtest.h>

namespace {

// Leaves the file, function and line unset, which formatted() does not print; the export test
// fills them in itself.
Logger::LogEntry entryAt(const QTime &time, LogLevel level, LogCategory category, const QString &message)
{
    Logger::LogEntry e;
    e.timestamp = QDateTime(QDate(2025, 3, 3), time);
    e.level = level;
    e.category = category;
    e.message = message;
    return e;
}

} // namespace

TEST(Logger, KeepsExactlyTheNewestThousandEntries)
{
    Logger::clear();
    // The loop runs from 0 to 1000 inclusive, which is 1001 entries: one too many, so exactly m0
    // must drop out.
    for (int i = 0; i <= 1000; ++i)
        Logger::log(QStringLiteral("m%1").arg(i), LogLevel::Debug, LogCategory::Sync);
    const QList<Logger::LogEntry> entries = Logger::entries();
    ASSERT_EQ(entries.size(), 1000);
    EXPECT_EQ(entries.first().message, QStringLiteral("m1"));
    EXPECT_EQ(entries.last().message, QStringLiteral("m1000"));
}

// Four threads with 200 entries each make 800, below the limit of 1000, so a missing entry can
// only mean one lost between threads and not one pushed out by age.
TEST(Logger, EntriesFromManyThreadsAreAllKept)
{
    Logger::clear();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 200; ++i)
                Logger::log(QStringLiteral("t%1-%2").arg(t).arg(i), LogLevel::Info, LogCategory::Ui);
        });
    }
    // Joining comes before reading so that all the entries are in. A std::thread destroyed while
    // still joinable would end the process.
    for (std::thread &t : threads)
        t.join();
    const QList<Logger::LogEntry> entries = Logger::entries();
    ASSERT_EQ(entries.size(), 800);
    // Each thread's entries keep their own order.
    for (int t = 0; t < 4; ++t) {
        // The threads may interleave in any way, so the entries are filtered by their prefix and
        // the expected number counts up separately for each thread.
        int next = 0;
        for (const Logger::LogEntry &e : entries) {
            if (e.message.startsWith(QStringLiteral("t%1-").arg(t))) {
                EXPECT_EQ(e.message, QStringLiteral("t%1-%2").arg(t).arg(next));
                ++next;
            }
        }
        // Without this count a thread whose last entries were missing, or that had none at all,
        // would pass the loop.
        EXPECT_EQ(next, 200);
    }
}

TEST(Logger, FormattedLineHasTimeSymbolCategoryAndMessage)
{
    // The times show the zero padding: 9:05:03 and 7 ms becomes 09:05:03.007. The date is not part
    // of the line, and an empty message still leaves the space after the category.
    const struct
    {
        Logger::LogEntry entry;
        QString line;
    } cases[] = {
        {entryAt(QTime(9, 5, 3, 7), LogLevel::Warning, LogCategory::Ui, QStringLiteral("x")),
         QStringLiteral("[09:05:03.007] \u26A0\uFE0F [ui] x")},
        {entryAt(QTime(14, 3, 7, 123), LogLevel::Info, LogCategory::App, QStringLiteral("Closing all windows...")),
         QStringLiteral("[14:03:07.123] \u2139\uFE0F [app] Closing all windows...")},
        {entryAt(QTime(0, 0, 0, 0), LogLevel::Debug, LogCategory::Storage, QStringLiteral("d")),
         QStringLiteral("[00:00:00.000] \U0001F50D [storage] d")},
        {entryAt(QTime(23, 59, 59, 999), LogLevel::Error, LogCategory::Daemon, QString()),
         QStringLiteral("[23:59:59.999] \u274C [daemon] ")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.entry.formatted(), c.line);
}

TEST(Logger, RecordsTheCallersSourceLocation)
{
    Logger::clear();
    Logger::log(QStringLiteral("here"), LogLevel::Info, LogCategory::Network);
    // Has to stay directly below the log call, since the line number is worked out from its own
    // position.
    const int line = __LINE__ - 1;
    const Logger::LogEntry e = Logger::entries().last();
    EXPECT_EQ(e.file, QStringLiteral("LoggerTest.cpp"));
    EXPECT_EQ(e.line, line);
    // TestBody is the method that the TEST macro generates around this code.
    EXPECT_TRUE(e.function.contains(QStringLiteral("TestBody"))) << e.function.toStdString();

    // A location given by the caller replaces the automatic one, and its folders are cut off:
    // /src/shell/Foo is kept as Foo.
    Logger::log(QStringLiteral("explicit"), LogLevel::Error, LogCategory::Error,
                QStringLiteral("/src/shell/Foo"), QStringLiteral("bar"), 42);
    const Logger::LogEntry f = Logger::entries().last();
    EXPECT_EQ(f.file, QStringLiteral("Foo"));
    EXPECT_EQ(f.function, QStringLiteral("bar"));
    EXPECT_EQ(f.line, 42);

    Logger::lifecycle(QStringLiteral("up"));
    Logger::daemon(QStringLiteral("child"));
    const QList<Logger::LogEntry> all = Logger::entries();
    EXPECT_EQ(all[all.size() - 2].category, LogCategory::App);
    EXPECT_EQ(all.last().category, LogCategory::Daemon);
    EXPECT_EQ(all.last().level, LogLevel::Info);
}

TEST(Logger, ExportTextHasHeaderAndEachEntryWithItsLocation)
{
    // A fixed UTC time gives +0000 on any machine, whatever its local time zone.
    const QDateTime generated(QDate(2025, 3, 3), QTime(14, 5, 6), QTimeZone::utc());
    const QString header = QStringLiteral("Tarsel Debug Logs\nGenerated: 2025-03-03 14:05:06 +0000\nVersion: ");
    const QString rule = QString(80, QLatin1Char('=')) + QStringLiteral("\n\n");

    // With no entries the text ends after the rule of 80 equals signs.
    EXPECT_EQ(Logger::exportText({}, generated, QStringLiteral("2.1.0")),
              header + QStringLiteral("2.1.0\n") + rule);
    EXPECT_EQ(Logger::exportText({}, generated, std::nullopt), header + QStringLiteral("unknown\n") + rule);

    Logger::LogEntry e = entryAt(QTime(9, 5, 3, 7), LogLevel::Warning, LogCategory::Ui, QStringLiteral("x"));
    e.file = QStringLiteral("Foo");
    e.function = QStringLiteral("bar");
    e.line = 42;
    // The same entry twice shows that the blank line closes each entry, the last one included, and
    // is not just a separator between two.
    EXPECT_EQ(Logger::exportText({e, e}, generated, QStringLiteral("1")),
              header + QStringLiteral("1\n") + rule
                  + QStringLiteral("[09:05:03.007] \u26A0\uFE0F [ui] x\n  at Foo:42 in bar\n\n").repeated(2));
}

TEST(Logger, ExportWritesAPrivateFileInTheUsersCacheAndLogsItAfterwards)
{
    TempHome home;
    Logger::clear();
    Logger::log(QStringLiteral("before export"), LogLevel::Info, LogCategory::App);

    const std::optional<QString> path = Logger::exportLogs();
    ASSERT_TRUE(path.has_value());
    EXPECT_TRUE(path->startsWith(home.filePath(QStringLiteral(".cache/tarsel/logs/tarsel-logs-"))))
        << path->toStdString();
    EXPECT_TRUE(path->endsWith(QStringLiteral(".txt")));
    // Qt can report the current user's rights as User flags next to the Owner flags. Those are
    // masked out, and what remains must be exactly read and write for the owner.
    EXPECT_EQ(QFileInfo(*path).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The folder is held to a mask instead of an exact value: the group may not list it, and
    // others may neither list nor enter it.
    EXPECT_EQ(QFileInfo(QFileInfo(*path).path()).permissions()
                  & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
              QFileDevice::Permissions());

    QFile file(*path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Tarsel Debug Logs\nGenerated: ")));
    EXPECT_TRUE(text.contains(QStringLiteral("[app] before export\n  at LoggerTest.cpp:")));
    // The note about the export is logged after the text has been put together, so it is missing
    // from the file but is the newest entry in memory.
    EXPECT_FALSE(text.contains(QStringLiteral("Exported logs to")));
    EXPECT_EQ(Logger::entries().last().message, QStringLiteral("Exported logs to ") + *path);
}

TEST(Logger, ExportFailureReturnsNoneAndKeepsEntries)
{
    TempHome home;
    // A file where the folder should be: the export cannot be written.
    ASSERT_TRUE(home.writeFile(QStringLiteral(".cache/tarsel"), "not a folder"));
    // Clearing comes after the setup, so the single entry counted below is the one logged here.
    // The count also shows that a failed export adds no note of its own.
    Logger::clear();
    Logger::log(QStringLiteral("kept"), LogLevel::Info, LogCategory::App);
    EXPECT_FALSE(Logger::exportLogs().has_value());
    ASSERT_EQ(Logger::entries().size(), 1);
    EXPECT_EQ(Logger::entries().first().message, QStringLiteral("kept"));
}

TEST(LogTypes, RawValues)
{
    EXPECT_EQ(logLevelFromRawValue(0), LogLevel::Debug);
    EXPECT_EQ(logLevelFromRawValue(3), LogLevel::Error);
    // The levels run from 0 to 3, so 4 and -1 are the nearest values on either side that must give
    // nothing.
    EXPECT_FALSE(logLevelFromRawValue(4).has_value());
    EXPECT_FALSE(logLevelFromRawValue(-1).has_value());
    EXPECT_LT(LogLevel::Debug, LogLevel::Info);
    EXPECT_LT(LogLevel::Warning, LogLevel::Error);

    const QStringList names = {"app", "permissions", "onboarding", "daemon", "sync",
                               "ui", "network", "storage", "error"};
    for (const QString &name : names) {
        const std::optional<LogCategory> category = logCategoryFromRawValue(name);
        ASSERT_TRUE(category.has_value()) << name.toStdString();
        // Going back to the text catches two names that end up in the same category, which the
        // check above would let through.
        EXPECT_EQ(logCategoryRawValue(*category), name);
    }
    // Names are matched with their case, so App is not app.
    EXPECT_FALSE(logCategoryFromRawValue(QStringLiteral("App")).has_value());
    EXPECT_FALSE(logCategoryFromRawValue(QString()).has_value());
}

// One channel: a line logged directly and Qt's own messages (the theme and
// the data layer use qInfo/qWarning) each reach the log once, with their
// level, and are written once to the log file.
TEST(Logger, QtMessagesAndLinesReachTheLogFileOnce)
{
    TempHome home;
    const QString path = home.filePath(QStringLiteral(".cache/tarsel/tarsel.log"));
    ASSERT_TRUE(Logger::openLogFile(path));
    // Cleared after the file is opened, so only what follows counts towards the three entries
    // expected below.
    Logger::clear();
    Logger::routeQtMessages(true);
    Logger::log(QStringLiteral("direct line"), LogLevel::Info, LogCategory::Daemon);
    qInfo("theme line");
    qWarning("warning line");
    Logger::routeQtMessages(false);
    // Sent after routing is switched off, so it must show up neither among the entries nor in the
    // file.
    qInfo("after the route is gone");
    // The file is read straight from disk below, so pending lines have to be written out first.
    Logger::flush();
    Logger::openLogFile(QString());

    const QList<Logger::LogEntry> entries = Logger::entries();
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.at(1).message, QStringLiteral("theme line"));
    EXPECT_EQ(entries.at(1).level, LogLevel::Info);
    EXPECT_EQ(entries.at(2).level, LogLevel::Warning);
    const QString text = QString::fromUtf8(home.readFile(QStringLiteral(".cache/tarsel/tarsel.log")));
    // Qt's messages carry no category of their own and are filed under app. Counting each line,
    // instead of just finding it, would expose one written both directly and through the route.
    for (const char *line : {"[daemon] direct line\n", "[app] theme line\n", "[app] warning line\n"})
        EXPECT_EQ(text.count(QString::fromUtf8(line)), 1) << line << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("after the route")));
    EXPECT_EQ(int(QFileInfo(path).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup)), 0);
}

// A log file grown past its limit is moved aside at the next opening (the
// one moved aside before is replaced), and the new file starts empty.
TEST(Logger, ALargeLogFileIsMovedAsideWhenOpened)
{
    TempHome home;
    const QString path = home.filePath(QStringLiteral(".cache/tarsel/tarsel.log"));
    ASSERT_TRUE(home.writeFile(QStringLiteral(".cache/tarsel/tarsel.log.1"), "oldest\n"));
    // One byte over the limit is the smallest size that has to be moved aside.
    ASSERT_TRUE(home.writeFile(QStringLiteral(".cache/tarsel/tarsel.log"),
                               QByteArray(Logger::maxLogFileBytes + 1, 'x')));
    ASSERT_TRUE(Logger::openLogFile(path));
    Logger::log(QStringLiteral("fresh"));
    Logger::flush();
    Logger::openLogFile(QString());
    // The size identifies the file: the earlier one held only the 7 bytes of its single line, so
    // this must be the large one in its place.
    EXPECT_EQ(QFileInfo(path + QStringLiteral(".1")).size(), Logger::maxLogFileBytes + 1);
    EXPECT_TRUE(home.readFile(QStringLiteral(".cache/tarsel/tarsel.log")).endsWith("fresh\n"));
    // Small enough for the fresh line but not for the old content, which shows that the file was
    // started anew and not added to.
    EXPECT_LT(QFileInfo(path).size(), 200);

    // A small file is appended to.
    ASSERT_TRUE(Logger::openLogFile(path));
    Logger::log(QStringLiteral("second"));
    Logger::flush();
    Logger::openLogFile(QString());
    const QByteArray text = home.readFile(QStringLiteral(".cache/tarsel/tarsel.log"));
    // Both lines in one file show that the second opening, now well below the limit, kept what the
    // first had written.
    EXPECT_TRUE(text.contains("fresh\n") && text.endsWith("second\n"));
}
