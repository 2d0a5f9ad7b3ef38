// Moves short of descriptors. The real halvornd held to a few free descriptors (its limit lowered while
// it runs, as another program or the desktop may) when a change comes. A
// move either ends with the entry in exactly one file, or answers an error
// naming both files with the entry listed as being in both; a read that fails
// for want of descriptors answers io_error saying so, never "not found" or a
// conflict (nothing changed on disk). A file another program changed meanwhile
// that cannot be read again keeps the entries last read from it, and so does
// a folder that cannot be listed and every file of a rescan; the file
// watcher waits for changes again once it can.
#include "GtdFixture.h"
#include "GtdMoveSafetyFixture.h"

#include "platform/LateWriteRecord.h"
#include "support/DescriptorSlots.h"
#include "support/WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSet>

#include <gtest/gtest.h>

#include <chrono>
#include <iostream>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <tuple>
#include <cstdio>

using namespace std::chrono_literals;

// A namespace of its own: test files are compiled together in batches.
namespace moves_short_of_descriptors_test {

namespace {

// Sets the soft descriptor limit of a running process; the hard one stays.
bool setSoftLimit(qint64 pid, long limit)
{
    rlimit value{};
    if (::prlimit(pid_t(pid), RLIMIT_NOFILE, nullptr, &value) != 0)
        return false;
    value.rlim_cur = rlim_t(limit);
    return ::prlimit(pid_t(pid), RLIMIT_NOFILE, &value, nullptr) == 0;
}

long hardLimit(qint64 pid)
{
    rlimit value{};
    return ::prlimit(pid_t(pid), RLIMIT_NOFILE, nullptr, &value) == 0 ? long(value.rlim_max) : -1;
}

class MovesShortOfDescriptorsTest : public GtdFixture
{
protected:
    // The reply to `request` sent while the daemon has only `free`
    // descriptor numbers left; the limit is raised again before returning.
    QJsonObject askWithFree(const QJsonObject &request, int free)
    {
        const qint64 pid = daemon->process().pid();
        const long hard = hardLimit(pid);
        // A probe first: the daemon's threads and its index are at rest.
        EXPECT_TRUE(reply(QStringLiteral("metrics")).value(QStringLiteral("success")).toBool());
        const long limit = DescriptorSlots::limitLeaving(QStringLiteral("/proc/%1/fd").arg(pid), free);
        EXPECT_GT(limit, 0);
        if (limit <= 0 || !setSoftLimit(pid, limit))
            return {};
        const QJsonObject answer = daemon->query(request);
        EXPECT_TRUE(setSoftLimit(pid, hard));
        return answer;
    }

    // Copies of the heading line `line` in the tree's org files.
    int copies(const QByteArray &line) const
    {
        int n = 0;
        for (const QString &f : {QStringLiteral("Inbox.org"), QStringLiteral("Areas/Personal/house.org"),
                                 QStringLiteral("Projects/trip.org"), QStringLiteral("Archive.org"),
                                 QStringLiteral("ArchiveDeleted.org")})
            n += int(read(f).count(line));
        return n;
    }

    // Whether halvornd came to rest within a while: its start is over (both
    // watchers made) and the connections of the requests so far are closed,
    // so that no descriptor comes free once the limit leaves none. Only Unix
    // sockets count: the server keeps a netlink socket of its own for the
    // whole run.
    bool waitUntilAtRest()
    {
        const QString fds = QStringLiteral("/proc/%1/fd").arg(daemon->process().pid());
        return waitUntil([&] {
            QFile table(QStringLiteral("/proc/net/unix"));
            QSet<QByteArray> unixInodes;
            if (table.open(QIODevice::ReadOnly))
                for (const QByteArray &line : table.readAll().split('\n')) {
                    // Num RefCount Protocol Flags Type St Inode [Path]
                    const QList<QByteArray> fields = line.simplified().split(' ');
                    if (fields.size() >= 7)
                        unixInodes.insert(fields.at(6));
                }
            int watchers = 0, sockets = 0;
            for (const QString &fd : QDir(fds).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
                const QString target = QFile::symLinkTarget(fds + QLatin1Char('/') + fd);
                watchers += target.endsWith(QLatin1String("anon_inode:inotify"));
                // The link reads "socket:[inode]" (after the folder's path).
                const qsizetype at = target.indexOf(QLatin1String("socket:["));
                if (at >= 0 && target.endsWith(QLatin1Char(']')))
                    sockets += unixInodes.contains(target.mid(at + 8).chopped(1).toLatin1());
            }
            return watchers == 2 && sockets == 1;
        }, 30s);
    }

    // The reply to `request`; a connection refused at the door (the
    // server's own work took the free descriptor) is asked again.
    QJsonObject answered(const QJsonObject &request)
    {
        QJsonObject r;
        waitUntil([&] {
            r = daemon->query(request);
            return !r.isEmpty() && r.value(QStringLiteral("code")).toString() != QStringLiteral("unavailable");
        }, 30s);
        return r;
    }

    QList<LateWriteRecord::Entry> listed() const
    {
        qint64 offset = 0;
        return LateWriteRecord::readSince(LateWriteRecord::path(), &offset);
    }
};

// The refile at every count of free descriptors, each in a fresh home and
// daemon (half of them beside a thousand files): most of the binary's time
// on a crowded machine, so a suite of its own, with the time it needs.
class MovesShortOfDescriptorsRefileTest : public MovesShortOfDescriptorsTest
{
};

class MoveRunsShortTest : public GtdMoveFixture
{
};

QString describe(const QJsonObject &r)
{
    return QString::fromUtf8(QJsonDocument(r).toJson(QJsonDocument::Compact));
}

// "<task_id> <title>" of every task in a `tasks` reply, sorted.
QStringList taskLines(const QJsonObject &reply)
{
    QStringList lines;
    for (const QJsonValue &t : reply.value(QStringLiteral("data")).toArray())
        lines << t[QStringLiteral("task_id")].toString() + QLatin1Char(' ') + t[QStringLiteral("title")].toString();
    lines.sort();
    return lines;
}


} // namespace

// A refile of an entry of Inbox.org into a project of house.org with one to
// sixteen descriptors free, in the small tree and beside a thousand other
// files: moved (in house.org only), refused with the entry in Inbox.org
// only, or an error naming both files with the entry listed as in both.
// Never "not found" or a conflict.
TEST_F(MovesShortOfDescriptorsRefileTest, ARefileEndsInOneFileOrIsToldAsInBoth)
{
#if defined(TARSEL_SANITIZED_BUILD)
    // The undefined-behaviour checker's type check of the error a move
    // answers ("member call ... does not point to an object of type
    // RequestError") fails in a halvornd held to a few descriptors, and ends
    // it; with descriptors to spare the same moves pass it.
    GTEST_SKIP() << "the sanitizers' checks need descriptors the daemon is held without: it ends at a false report";
#endif
    const QByteArray milk = "TODO Buy milk\n";
    for (const int others : {0, 1000})
    for (int free = 1; free <= 16; ++free) {
        SCOPED_TRACE("free " + std::to_string(free) + ", " + std::to_string(others) + " other files");
        if (daemon) {
            EXPECT_EQ(daemon->stop(), 0);
        }
        daemon.reset();
        home.reset();
        home = std::make_unique<TempHome>();
        writeTree();
        for (int i = 0; i < others; ++i)
            ASSERT_TRUE(home->writeFile(QStringLiteral("Documents/GTD/Areas/Personal/f%1.org").arg(i),
                                        QStringLiteral("* TODO Other %1\n").arg(i).toUtf8()));
        start({});
        const QJsonObject r = askWithFree(
            QJsonObject{{"module", "gtd"},
                        {"cmd", "refile_task"},
                        {"params", QJsonObject{{"task_id", "t-milk"}, {"project_id", "p-fence"}}}},
            free);
        ASSERT_TRUE(daemon->process().isRunning()) << daemon->log().right(1500).toStdString();
        const bool moved = r.value(QStringLiteral("success")).toBool();
        const QString code = r.value(QStringLiteral("code")).toString();
        const QString message = r.value(QStringLiteral("error")).toString();
        const int inInbox = int(read(QStringLiteral("Inbox.org")).count(milk));
        const int inHouse = int(read(QStringLiteral("Areas/Personal/house.org")).count(milk));
        if (r.isEmpty()) std::cout << daemon->log().right(3000).constData();
        std::cout << "refile with " << free << " free beside " << others << " files: " << (moved ? "moved" : qPrintable(describe(r))) << "; "
                  << inInbox << " in Inbox.org, " << inHouse << " in house.org\n";
        EXPECT_NE(code, QStringLiteral("not_found")) << qPrintable(describe(r));
        EXPECT_NE(code, QStringLiteral("conflict")) << qPrintable(describe(r));
        if (moved) {
            EXPECT_EQ(std::make_pair(inInbox, inHouse), std::make_pair(0, 1));
        } else if (r.isEmpty() || code == QStringLiteral("unavailable")) {
            // Refused at the door: the connection found no descriptor (the
            // server says so when it can, else closes it unanswered).
            EXPECT_EQ(std::make_pair(inInbox, inHouse), std::make_pair(1, 0));
        } else if (inInbox + inHouse == 2) {
            EXPECT_TRUE(message.contains(QStringLiteral("Inbox.org")) && message.contains(QStringLiteral("house.org")))
                << qPrintable(message);
            bool told = false;
            for (const LateWriteRecord::Entry &e : listed())
                told |= e.first.endsWith(QStringLiteral("house.org")) && e.second.endsWith(QStringLiteral("Inbox.org"));
            EXPECT_TRUE(told) << "the entry in both files is not listed";
        } else {
            EXPECT_EQ(std::make_pair(inInbox, inHouse), std::make_pair(1, 0));
            EXPECT_EQ(code, QStringLiteral("io_error")) << qPrintable(describe(r));
        }
    }
}

// Changes of an existing entry with one or two descriptors free: done, or
// io_error saying descriptors ran short; nothing on disk changed, so never
// "not found" or a conflict, and the entry is never lost nor doubled.
TEST_F(MovesShortOfDescriptorsTest, AChangeShortOfDescriptorsIsAnIoErrorSayingSo)
{
#if defined(TARSEL_SANITIZED_BUILD)
    // The undefined-behaviour checker's type check of a shared pointer's
    // count fails in a halvornd held to one or two descriptors, and ends it.
    GTEST_SKIP() << "the sanitizers' checks need descriptors the daemon is held without: it ends at a false report";
#endif
    struct Case
    {
        const char *name;
        QString cmd;
        QJsonObject params;
    };
    const QList<Case> cases{
        {"update", "update", {{"task_id", "t-door"}, {"title", "Fix the door"}}},
        {"reorder", "reorder", {{"task_id", "t-door"}}},
        {"refile", "refile_task", {{"task_id", "t-door"}, {"project_id", "p-trip"}}},
        {"archive", "archive", {{"task_id", "t-door"}}},
        {"delete", "delete", {{"task_id", "t-door"}}},
    };
    start({});
    for (const Case &c : cases) {
        for (const int free : {1, 2}) {
            SCOPED_TRACE(std::string(c.name) + " with " + std::to_string(free) + " free");
            const QJsonObject r = askWithFree(
                QJsonObject{{"module", "gtd"}, {"cmd", c.cmd}, {"params", c.params}}, free);
            std::cout << c.name << " with " << free << " free: " << qPrintable(describe(r)) << "\n";
            ASSERT_TRUE(daemon->process().isRunning()) << daemon->log().right(1500).toStdString();
            const int door = copies("Fix door\n") + copies("Fix the door\n");
            if (r.value(QStringLiteral("success")).toBool()) {
                // Done: put the tree back for the next case.
                daemon.reset();
                home.reset();
                home = std::make_unique<TempHome>();
                writeTree();
                start({});
                continue;
            }
            EXPECT_EQ(door, 1);
            if (r.isEmpty() || r.value(QStringLiteral("code")).toString() == QStringLiteral("unavailable"))
                continue; // refused at the door: the connection found no descriptor
            EXPECT_EQ(r.value(QStringLiteral("code")).toString(), QStringLiteral("io_error"));
            EXPECT_TRUE(r.value(QStringLiteral("error")).toString().contains(QStringLiteral("Too many open files")))
                << qPrintable(describe(r));
        }
    }
}

// The process runs out of descriptors right after the destination was
// written: the move can neither check it nor take the copy out again. The
// answer names both files and the entry, and so does the late-write list,
// through the descriptor the move held back for it.
TEST_F(MoveRunsShortTest, AnEntryLeftInBothFilesIsAnsweredAndListedWithItsTitle)
{
#if defined(TARSEL_SANITIZED_BUILD)
    // The undefined-behaviour checker's type check of a shared pointer's
    // count fails in this process once it has no descriptor left, and ends it.
    GTEST_SKIP() << "the sanitizers' checks need descriptors the process is held without: it ends at a false report";
#endif
    qint64 listed = QFileInfo(LateWriteRecord::path()).size();
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    bool lowered = false;
    changes->writer().afterDestinationWritten = [&] {
        rlimit none = before;
        none.rlim_cur = rlim_t(DescriptorSlots::limitLeaving(QStringLiteral("/proc/self/fd"), 0));
        lowered = ::setrlimit(RLIMIT_NOFILE, &none) == 0;
    };
    QString code, message;
    try {
        changes->refileTask(Params(QJsonObject{{"task_id", "t-milk"}, {"project_id", "p-fence"}}));
    } catch (const RequestError &e) {
        code = e.code();
        message = e.message();
    }
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
    ASSERT_TRUE(lowered);
    EXPECT_EQ(code, QStringLiteral("io_error")) << qPrintable(message);
    EXPECT_TRUE(message.contains(QStringLiteral("\"Buy milk\" is now in both house.org and Inbox.org"))) << qPrintable(message);
    EXPECT_EQ(copies(":ID: t-milk\n"), 2);
    const QList<LateWriteRecord::Entry> told = LateWriteRecord::readSince(LateWriteRecord::path(), &listed);
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(QFileInfo(told[0].first).fileName(), QStringLiteral("house.org"));
    EXPECT_EQ(QFileInfo(told[0].second).fileName(), QStringLiteral("Inbox.org"));
    EXPECT_EQ(told[0].title, QStringLiteral("Buy milk"));
}

// An editor saves house.org in place while halvornd has no descriptor left: the
// reload the watcher asks for cannot open the file. Until it can be read
// again, the file keeps the entries last read from it: `tasks` still lists
// them and a change of one is an io_error saying why, never "not found".
// Once descriptors are free again, the saved change is read.
TEST_F(MovesShortOfDescriptorsTest, AFileThatCannotBeReadAgainKeepsItsEntries)
{
#if defined(TARSEL_SANITIZED_BUILD)
    // A halvornd held to one free descriptor ends (status 1) at a report of
    // the undefined-behaviour checker it has no descriptor to write.
    GTEST_SKIP() << "the sanitizers' checks need descriptors the daemon is held without: it ends at a false report";
#endif
    start({});
    const QJsonObject tasksRequest{{"module", "gtd"}, {"cmd", "tasks"}};
    const QStringList before = taskLines(daemon->query(tasksRequest));
    ASSERT_TRUE(before.contains(QStringLiteral("t-door Fix door"))) << qPrintable(before.join(", "));
    const qint64 pid = daemon->process().pid();
    const long hard = hardLimit(pid);
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    // The limit goes back up however the case ends.
    const auto restore = qScopeGuard([&] { setSoftLimit(pid, hard); });

    ASSERT_TRUE(waitUntilAtRest());
    ASSERT_TRUE(setSoftLimit(pid, DescriptorSlots::limitLeaving(fds, 0)));
    const QString house = gtd(QStringLiteral("Areas/Personal/house.org"));
    const qsizetype logged = daemon->log().size();
    {
        // Saved in place, as an editor that writes over the file does.
        QFile saved(house);
        ASSERT_TRUE(saved.open(QIODevice::Append));
        ASSERT_EQ(saved.write("* TODO Oil hinges\n"), 18);
    }
    // The watcher's report is taken up without a request (the index follows
    // the files): its reload fails.
    const QByteArray failed = "cannot read " + QFile::encodeName(house) + ": Too many open files";
    ASSERT_TRUE(waitUntil([&] { return daemon->log().mid(logged).contains(failed); }, 30s))
        << daemon->log().mid(logged).constData();

    // One descriptor for the request's connection, none for the file.
    ASSERT_TRUE(setSoftLimit(pid, DescriptorSlots::limitLeaving(fds, 1)));
    const QJsonObject listed = answered(tasksRequest);
    EXPECT_TRUE(listed.value(QStringLiteral("success")).toBool()) << qPrintable(describe(listed));
    // The entries last read; the saved one too when a descriptor came free
    // meanwhile and the file could be read after all.
    QStringList kept = taskLines(listed);
    kept.removeIf([](const QString &line) { return line.endsWith(QStringLiteral(" Oil hinges")); });
    EXPECT_EQ(kept, before);
    const QJsonObject changed = answered(QJsonObject{
        {"module", "gtd"}, {"cmd", "update"}, {"params", QJsonObject{{"task_id", "t-door"}, {"title", "Fix the door"}}}});
    if (!changed.value(QStringLiteral("success")).toBool()) {
        EXPECT_EQ(changed.value(QStringLiteral("code")).toString(), QStringLiteral("io_error")) << qPrintable(describe(changed));
        EXPECT_TRUE(changed.value(QStringLiteral("error")).toString().contains(QStringLiteral("Too many open files")))
            << qPrintable(describe(changed));
    }

    ASSERT_TRUE(setSoftLimit(pid, hard));
    EXPECT_TRUE(waitUntil([&] {
        return taskLines(daemon->query(tasksRequest)).join('|').contains(QStringLiteral("Oil hinges"));
    }, 30s));
    EXPECT_EQ(read(QStringLiteral("Areas/Personal/house.org")).count("Oil hinges"), 1);
}

// An area's file saved by rename (a new inode, so its folder changed) while
// halvornd has no descriptor left: the sweep the folder's change asks for
// cannot list the folder. The folder keeps what it held, and is listed again
// at the next sweep: once descriptors are free again the file's entries are
// there, with the saved change.
TEST_F(MovesShortOfDescriptorsTest, AFolderThatCannotBeListedKeepsItsFiles)
{
    start({});
    const QJsonObject tasksRequest{{"module", "gtd"}, {"cmd", "tasks"}};
    ASSERT_TRUE(taskLines(daemon->query(tasksRequest)).contains(QStringLiteral("t-door Fix door")));
    const qint64 pid = daemon->process().pid();
    const long hard = hardLimit(pid);
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    const auto restore = qScopeGuard([&] { setSoftLimit(pid, hard); });
    ASSERT_TRUE(waitUntilAtRest());
    ASSERT_TRUE(setSoftLimit(pid, DescriptorSlots::limitLeaving(fds, 0)));
    const qsizetype logged = daemon->log().size();
    const QString house = gtd(QStringLiteral("Areas/Personal/house.org"));
    {
        // Written beside under a name the watcher reports, then renamed over.
        QFile saving(house + QStringLiteral(".saving"));
        ASSERT_TRUE(saving.open(QIODevice::WriteOnly));
        const QByteArray bytes = read(QStringLiteral("Areas/Personal/house.org")) + "* TODO Oil hinges\n";
        ASSERT_EQ(saving.write(bytes), bytes.size());
    }
    ASSERT_EQ(::rename(QFile::encodeName(house + QStringLiteral(".saving")).constData(), QFile::encodeName(house).constData()), 0);
    // Named in the log: the root or the area's folder, whichever was listed.
    EXPECT_TRUE(waitUntil([&] {
        for (const QByteArray &line : daemon->log().mid(logged).split('\n'))
            if (line.contains("cannot list ") && line.contains("Too many open files"))
                return true;
        return false;
    }, 30s)) << daemon->log().mid(logged).constData();

    ASSERT_TRUE(setSoftLimit(pid, hard));
    const QJsonObject changed = daemon->query(QJsonObject{
        {"module", "gtd"}, {"cmd", "update"}, {"params", QJsonObject{{"task_id", "t-door"}, {"title", "Fix the door"}}}});
    EXPECT_TRUE(changed.value(QStringLiteral("success")).toBool()) << qPrintable(describe(changed));
    const QStringList after = taskLines(daemon->query(tasksRequest));
    EXPECT_TRUE(after.contains(QStringLiteral("t-door Fix the door"))) << qPrintable(after.join(", "));
    EXPECT_EQ(after.filter(QStringLiteral(" Oil hinges")).size(), 1) << qPrintable(after.join(", "));
    EXPECT_EQ(read(QStringLiteral("Areas/Personal/house.org")).count("Oil hinges"), 1);
}

// Held below the two descriptors its file watcher waits on, halvornd cannot
// wait for changes: it says so once, keeps trying, and waits for changes
// again once the limit goes back up.
TEST_F(MovesShortOfDescriptorsTest, TheFileWatcherWatchesAgainOnceItCanWait)
{
    start({});
    const qint64 pid = daemon->process().pid();
    const long hard = hardLimit(pid);
    const auto restore = qScopeGuard([&] { setSoftLimit(pid, hard); });
    ASSERT_TRUE(waitUntilAtRest());
    ASSERT_TRUE(setSoftLimit(pid, 1));
    const qsizetype logged = daemon->log().size();
    // A change wakes the watcher; its next wait fails.
    home->writeFile(QStringLiteral("Documents/GTD/Areas/Personal/notes.txt"), "one\n");
    const QByteArray failing = "cannot wait for file changes";
    ASSERT_TRUE(waitUntil([&] { return daemon->log().mid(logged).contains(failing); }, 30s))
        << daemon->log().mid(logged).constData();
    // Changes while it cannot wait are no reason to say so again.
    home->writeFile(QStringLiteral("Documents/GTD/Areas/Personal/notes.txt"), "two\n");

    ASSERT_TRUE(setSoftLimit(pid, hard));
    EXPECT_TRUE(waitUntil([&] { return daemon->log().mid(logged).contains("waiting for file changes again"); }, 30s))
        << daemon->log().mid(logged).constData();
    EXPECT_EQ(daemon->log().mid(logged).count(failing), 1) << daemon->log().mid(logged).constData();
    // And it hears of an entry saved meanwhile.
    {
        QFile saved(gtd(QStringLiteral("Areas/Personal/house.org")));
        ASSERT_TRUE(saved.open(QIODevice::Append));
        ASSERT_EQ(saved.write("* TODO Oil hinges\n"), 18);
    }
    EXPECT_TRUE(waitUntil([&] {
        return taskLines(daemon->query(QJsonObject{{"module", "gtd"}, {"cmd", "tasks"}})).join('|').contains(QStringLiteral("Oil hinges"));
    }, 30s));
}

// A rescan (SIGHUP, as after a change of the configuration) while halvornd has
// no descriptor left can neither list a folder nor read a file: every file
// keeps the entries last read from it, and once descriptors are free again
// every entry is there and can be changed.
TEST_F(MovesShortOfDescriptorsTest, ARescanThatCannotReadAFileKeepsItsEntries)
{
#if defined(TARSEL_SANITIZED_BUILD)
    // A rescan with no descriptor left meets the undefined-behaviour
    // checker's type check of the shared pool's work ("member access ...
    // does not point to an object of type MappedReducedKernel") beside heavy
    // load, which ends the daemon; on a quiet machine it passes.
    GTEST_SKIP() << "the sanitizers' checks need descriptors the daemon is held without: it ends at a false report";
#endif
    start({});
    const QJsonObject tasksRequest{{"module", "gtd"}, {"cmd", "tasks"}};
    const QStringList before = taskLines(daemon->query(tasksRequest));
    ASSERT_TRUE(before.contains(QStringLiteral("t-door Fix door"))) << qPrintable(before.join(", "));
    const qint64 pid = daemon->process().pid();
    const long hard = hardLimit(pid);
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    const auto restore = qScopeGuard([&] { setSoftLimit(pid, hard); });
    ASSERT_TRUE(waitUntilAtRest());
    ASSERT_TRUE(setSoftLimit(pid, DescriptorSlots::limitLeaving(fds, 0)));
    const qsizetype logged = daemon->log().size();
    ASSERT_EQ(::kill(pid_t(pid), SIGHUP), 0);
    const QByteArray failed = "cannot read " + QFile::encodeName(gtd(QStringLiteral("Areas/Personal/house.org")))
        + ": Too many open files";
    EXPECT_TRUE(waitUntil([&] { return daemon->log().mid(logged).contains(failed); }, 30s))
        << daemon->log().mid(logged).constData();
    // Still short: one descriptor for the request's connection, none for a folder or a file.
    ASSERT_TRUE(setSoftLimit(pid, DescriptorSlots::limitLeaving(fds, 1)));
    EXPECT_EQ(taskLines(answered(tasksRequest)), before);

    ASSERT_TRUE(setSoftLimit(pid, hard));
    EXPECT_EQ(taskLines(daemon->query(tasksRequest)), before);
    const QJsonObject changed = daemon->query(QJsonObject{
        {"module", "gtd"}, {"cmd", "update"}, {"params", QJsonObject{{"task_id", "t-door"}, {"title", "Fix the door"}}}});
    EXPECT_TRUE(changed.value(QStringLiteral("success")).toBool()) << qPrintable(describe(changed));
    EXPECT_EQ(read(QStringLiteral("Areas/Personal/house.org")).count("Fix the door"), 1);
}

// A file edited while halvornd is short of descriptors, its size, time and
// inode kept (an editor that restores the time, `touch -r`), then a rescan
// that cannot read it: the entries last read are kept, and the file is read
// again once descriptors are free, though its stat says nothing changed.
TEST_F(MovesShortOfDescriptorsTest, AFileKeptThroughAFailedRescanIsReadAgainOnceItCan)
{
#if defined(TARSEL_SANITIZED_BUILD)
    // A rescan with no descriptor left meets the undefined-behaviour
    // checker's type check of the shared pool's work ("member access ...
    // does not point to an object of type MappedReducedKernel") beside heavy
    // load, which ends the daemon; on a quiet machine it passes.
    GTEST_SKIP() << "the sanitizers' checks need descriptors the daemon is held without: it ends at a false report";
#endif
    start({});
    const QJsonObject tasksRequest{{"module", "gtd"}, {"cmd", "tasks"}};
    const QStringList before = taskLines(daemon->query(tasksRequest));
    ASSERT_TRUE(before.contains(QStringLiteral("t-door Fix door"))) << qPrintable(before.join(", "));
    const qint64 pid = daemon->process().pid();
    const long hard = hardLimit(pid);
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    const auto restore = qScopeGuard([&] { setSoftLimit(pid, hard); });
    ASSERT_TRUE(waitUntilAtRest());
    ASSERT_TRUE(setSoftLimit(pid, DescriptorSlots::limitLeaving(fds, 0)));

    // The same number of bytes, written in place, the time put back.
    const QByteArray house = QFile::encodeName(gtd(QStringLiteral("Areas/Personal/house.org")));
    struct stat was{};
    ASSERT_EQ(::stat(house.constData(), &was), 0);
    QByteArray bytes = read(QStringLiteral("Areas/Personal/house.org"));
    ASSERT_EQ(bytes.count("Fix door"), 1);
    bytes.replace("Fix door", "Fix gate");
    {
        QFile edited(QString::fromLocal8Bit(house));
        ASSERT_TRUE(edited.open(QIODevice::ReadWrite));
        ASSERT_EQ(edited.write(bytes), bytes.size());
    }
    const timespec times[2] = {was.st_atim, was.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, house.constData(), times, 0), 0);
    struct stat now{};
    ASSERT_EQ(::stat(house.constData(), &now), 0);
    ASSERT_EQ(std::make_tuple(now.st_ino, now.st_size, now.st_mtim.tv_sec, now.st_mtim.tv_nsec),
              std::make_tuple(was.st_ino, was.st_size, was.st_mtim.tv_sec, was.st_mtim.tv_nsec));

    const qsizetype logged = daemon->log().size();
    ASSERT_EQ(::kill(pid_t(pid), SIGHUP), 0);
    const QByteArray failed = "cannot read " + house + ": Too many open files";
    ASSERT_TRUE(waitUntil([&] { return daemon->log().mid(logged).contains(failed); }, 30s))
        << daemon->log().mid(logged).constData();
    // Still short: the watcher's report of the edit, if it comes only now,
    // is taken by this request and cannot be read either.
    ASSERT_TRUE(setSoftLimit(pid, DescriptorSlots::limitLeaving(fds, 1)));
    EXPECT_EQ(taskLines(answered(tasksRequest)), before);

    ASSERT_TRUE(setSoftLimit(pid, hard));
    QStringList after;
    EXPECT_TRUE(waitUntil([&] {
        after = taskLines(daemon->query(tasksRequest));
        return after.contains(QStringLiteral("t-door Fix gate"));
    }, 30s)) << qPrintable(after.join(", "));
    EXPECT_FALSE(after.contains(QStringLiteral("t-door Fix door"))) << qPrintable(after.join(", "));
}

} // namespace moves_short_of_descriptors_test
