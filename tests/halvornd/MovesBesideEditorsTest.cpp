// The real halvornd moving entries between files that a careful editor saves
// by rename: the editor reads the file, writes its new text beside it, looks
// that the file is still the one it read, and renames its text into place. A
// move that writes the file between the editor's look and its rename is
// undone by the rename after the move has answered: the moved entry is gone
// from the destination (and already from the source), or back in the source
// (and in the destination as well). halvornd keeps an eye on the two files
// for a few seconds after each move and puts the entry back where the move
// put it, or takes the copy the save brought back out of the source.
#include "GtdFixture.h"

#include "halvornd/store/MoveRecord.h"
#include "halvornd/store/RecentMoves.h"
#include "support/TempHome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <random>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr auto kBound = 30s;

// A careful editor's save, in two halves: everything up to the rename (the
// file read, the look that it is still the file read, the new text written
// beside it and synced), and the rename. The move that lands between the
// look and the rename is what the rename undoes.
class CarefulSave
{
public:
    // Reads `path` and gets it ready to be saved with `added` at its end;
    // false when the file changed between the read and the look. A slow
    // editor writes its text in `pieces`, `pause` apart.
    bool prepare(const QString &path, const QByteArray &added, int pieces = 1,
                 std::chrono::milliseconds pause = std::chrono::milliseconds(0))
    {
        m_path = QFile::encodeName(path);
        m_temp = m_path + ".editor~";
        const int in = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC);
        if (in < 0)
            return false;
        struct stat read {};
        QByteArray bytes;
        char buf[65536];
        ssize_t n = 0;
        if (::fstat(in, &read) == 0)
            while ((n = ::read(in, buf, sizeof buf)) > 0)
                bytes.append(buf, int(n));
        ::close(in);
        struct stat now {};
        if (n < 0 || bytes.isEmpty() || ::stat(m_path.constData(), &now) != 0 || now.st_ino != read.st_ino)
            return false;
        bytes += added;
        const int out = ::open(m_temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (out < 0)
            return false;
        bool whole = true;
        const qsizetype piece = bytes.size() / pieces + 1;
        for (qsizetype at = 0; whole && at < bytes.size(); at += piece) {
            if (at > 0)
                std::this_thread::sleep_for(pause);
            const qsizetype n = std::min(piece, bytes.size() - at);
            whole = ::write(out, bytes.constData() + at, size_t(n)) == ssize_t(n);
        }
        whole = whole && ::fsync(out) == 0;
        ::close(out);
        if (!whole)
            ::unlink(m_temp.constData());
        return whole;
    }

    bool rename() const { return ::rename(m_temp.constData(), m_path.constData()) == 0; }

private:
    QByteArray m_path;
    QByteArray m_temp;
};

class MovesBesideEditorsTest : public GtdFixture
{
protected:
    QString refile(const QString &taskId, const QString &projectId)
    {
        const QJsonObject r = daemon->query(QJsonObject{{"module", "gtd"},
                                                        {"cmd", "refile_task"},
                                                        {"params", QJsonObject{{"task_id", taskId}, {"project_id", projectId}}}},
                                            kBound);
        return r.value(QStringLiteral("success")).toBool() ? QString() : r.value(QStringLiteral("code")).toString("none");
    }

    // Copies of the entry with this :ID: in each of the two files.
    std::pair<int, int> copies(const QString &from, const QString &to, const QByteArray &id) const
    {
        const QByteArray line = ":ID: " + id + '\n';
        return {int(read(from).count(line)), int(read(to).count(line))};
    }

    // Waits (within a bound) until `done` holds; whether it did.
    static bool waitFor(const std::function<bool()> &done)
    {
        const auto until = std::chrono::steady_clock::now() + kBound;
        while (!done() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(20ms);
        return done();
    }

    // Copies kept beside the org files.
    QStringList lateWrites() const
    {
        QStringList out;
        for (const QString &folder : {QString(), QStringLiteral("Areas/Personal")})
            for (const QString &name : QDir(gtd(folder)).entryList({QStringLiteral("*.late-write-*")}, QDir::Files))
                out << name;
        return out;
    }
};

} // namespace

// The editor looked at the file before the move wrote it and renames its
// save into place after the move answered. Saving the destination, it took
// the entry out of every file; saving the source, it left the entry in both.
// Shortly after, the entry is in the destination only, beside the editor's
// note, with and without the file watcher.
TEST_F(MovesBesideEditorsTest, ASaveRenamedOverAMoveAfterItsAnswerLeavesTheEntryInTheDestinationOnly)
{
    struct Case
    {
        const char *name;
        QString saved; // the file the editor saves
        QStringList args;
        QByteArray logged;
        // How long after the move's answer the editor renames its save into
        // place: a slow save (its fsync under I/O load, its thread kept
        // waiting) can land past the race window though its text was
        // written before the move.
        std::chrono::milliseconds renameAfter{0};
    };
    const QString inbox = QStringLiteral("Inbox.org");
    const QString house = QStringLiteral("Areas/Personal/house.org");
    const QByteArray putBack = "without the entry; the entry was put back";
    const auto late = std::chrono::milliseconds(RecentMoves().raceWindowMs) + 1s;
    for (const Case &c : {Case{"destination", house, {}, putBack},
                          Case{"destination, without the watcher", house, {"--no-watch"}, putBack},
                          Case{"destination, renamed into place past the race window", house, {}, putBack, late},
                          Case{"source", inbox, {}, "with the entry; it was taken out again"},
                          Case{"source, renamed into place past the race window", inbox, {},
                               "with the entry; it was taken out again", late}}) {
        SCOPED_TRACE(c.name);
        if (daemon) {
            EXPECT_EQ(daemon->stop(), 0);
        }
        daemon.reset();
        home.reset();
        home = std::make_unique<TempHome>();
        writeTree();
        start(c.args);
        CarefulSave save;
        ASSERT_TRUE(save.prepare(gtd(c.saved), "Editor's note.\n"));
        ASSERT_EQ(refile(QStringLiteral("t-milk"), QStringLiteral("p-fence")), QString());
        ASSERT_EQ(copies(inbox, house, "t-milk"), std::make_pair(0, 1));
        std::this_thread::sleep_for(c.renameAfter);
        ASSERT_TRUE(save.rename());

        EXPECT_TRUE(waitFor([&] { return copies(inbox, house, "t-milk") == std::make_pair(0, 1); }))
            << "Inbox.org:\n" << read(inbox).constData() << "house.org:\n" << read(house).constData();
        EXPECT_TRUE(read(c.saved).contains("Editor's note.\n"));
        EXPECT_TRUE(read(house).contains("** TODO Buy milk\n"));
        EXPECT_TRUE(waitFor([&] { return daemon->log().contains(c.logged); })) << daemon->log().right(2000).constData();
        EXPECT_EQ(daemon->stop(), 0);
        EXPECT_EQ(copies(inbox, house, "t-milk"), std::make_pair(0, 1));
        EXPECT_TRUE(read(c.saved).contains("Editor's note.\n"));
        EXPECT_EQ(lateWrites(), QStringList());
    }
}

// Thirty refiles while a careful editor keeps saving the destination, and
// then the source: every entry ends in exactly one file, no editor's line is
// lost, and nothing is kept beside the files (nothing was saved from loss).
TEST_F(MovesBesideEditorsTest, ThirtyRefilesBesideACarefulEditorLeaveEveryEntryInOnePlace)
{
    const QString inbox = QStringLiteral("Inbox.org");
    const QString house = QStringLiteral("Areas/Personal/house.org");
    for (const QString &saved : {house, inbox}) {
        SCOPED_TRACE(saved.toStdString());
        if (daemon) {
            EXPECT_EQ(daemon->stop(), 0);
        }
        daemon.reset();
        home.reset();
        home = std::make_unique<TempHome>();
        writeTree();
        QByteArray captures;
        for (int n = 0; n < 30; ++n)
            captures += "* TODO Capture " + QByteArray::number(n) + "\n:PROPERTIES:\n:ID: c-" + QByteArray::number(n)
                        + "\n:END:\n";
        ASSERT_TRUE(home->writeFile(QStringLiteral("Documents/GTD/Inbox.org"), captures));
        start({});

        std::atomic<bool> stop{false};
        std::atomic<int> saves{0}, rereads{0};
        std::thread editor([&] {
            while (!stop) {
                CarefulSave save;
                const QByteArray line = "editor " + QByteArray::number(saves.load() + 1) + '\n';
                if (save.prepare(gtd(saved), line) && save.rename())
                    ++saves;
                else
                    ++rereads;
                std::this_thread::sleep_for(1ms);
            }
        });
        int moved = 0, conflicts = 0;
        QElapsedTimer took;
        took.start();
        for (int n = 0; n < 30; ++n) {
            const QString code = refile(QStringLiteral("c-%1").arg(n), QStringLiteral("p-fence"));
            moved += code.isEmpty();
            conflicts += code == QLatin1String("conflict");
            EXPECT_TRUE(code.isEmpty() || code == QLatin1String("conflict")) << code.toStdString();
        }
        const qint64 refiling = took.elapsed();
        stop = true;
        editor.join();

        const auto counts = [&](int *lost, int *twice) {
            *lost = *twice = 0;
            for (int n = 0; n < 30; ++n) {
                const auto [a, b] = copies(inbox, house, "c-" + QByteArray::number(n));
                *lost += a + b == 0;
                *twice += a + b > 1;
            }
        };
        int lost = 0, twice = 0;
        waitFor([&] {
            counts(&lost, &twice);
            return lost == 0 && twice == 0;
        });
        EXPECT_EQ(daemon->stop(), 0);
        counts(&lost, &twice);
        // Each editor's line, whole, in one of the files. A line can be the
        // first of a file: the last refile moves the last entry with the
        // editor's earlier lines under it, and the line the editor added
        // after them stays in the source, alone.
        const QList<QByteArray> lines = (read(inbox) + '\n' + read(house)).split('\n');
        int editorLost = 0;
        for (int n = 1; n <= saves.load(); ++n)
            editorLost += !lines.contains("editor " + QByteArray::number(n));
        const QStringList kept = lateWrites();
        std::cout << "careful editor saving " << saved.toStdString() << ": 30 refiles, " << moved << " moved, "
                  << conflicts << " conflicts, " << lost << " entries lost, " << twice << " twice; " << saves.load()
                  << " editor saves, " << editorLost << " lost, " << rereads.load() << " read again; "
                  << kept.size() << " late-write copies; refiles took " << refiling << " ms\n";
        EXPECT_EQ(lost, 0);
        EXPECT_EQ(twice, 0);
        EXPECT_EQ(editorLost, 0);
        EXPECT_GT(saves.load(), 0);
        EXPECT_EQ(kept, QStringList());
        if (lost || twice || editorLost || !kept.isEmpty())
            std::cout << "Inbox.org:\n" << read(inbox).constData() << "house.org:\n" << read(house).constData()
                      << "halvornd's log:\n" << daemon->log().constData();
    }
}

// A careful editor that writes its save of the source slowly (its text in
// pieces over four seconds, as on a busy machine or a slow disk), then
// fsyncs and renames it into place, beside refiles spread over fifteen
// seconds: the entries moved while it wrote come back into the source
// untouched, past the moves' race window. Each such move is settled (the
// entry in the destination only), never left in both files.
TEST_F(MovesBesideEditorsTest, ACarefulEditorSavingSlowlyLeavesNoEntryInBothFiles)
{
    const QString inbox = QStringLiteral("Inbox.org");
    const QString house = QStringLiteral("Areas/Personal/house.org");
    constexpr int entries = 30;
    QByteArray captures;
    for (int n = 0; n < entries; ++n)
        captures += "* TODO Capture " + QByteArray::number(n) + "\n:PROPERTIES:\n:ID: c-" + QByteArray::number(n)
                    + "\n:END:\n";
    ASSERT_TRUE(home->writeFile(QStringLiteral("Documents/GTD/Inbox.org"), captures));
    start({});
    std::atomic<bool> stop{false};
    std::atomic<int> saves{0};
    std::thread editor([&] {
        while (!stop) {
            CarefulSave save;
            if (save.prepare(gtd(inbox), "editor " + QByteArray::number(saves.load() + 1) + '\n', 8, 500ms)
                && save.rename())
                ++saves;
        }
    });
    int moved = 0;
    for (int n = 0; n < entries; ++n) {
        moved += refile(QStringLiteral("c-%1").arg(n), QStringLiteral("p-fence")).isEmpty();
        std::this_thread::sleep_for(500ms);
    }
    stop = true;
    editor.join();
    int lost = 0, twice = 0;
    const auto count = [&] {
        lost = twice = 0;
        for (int n = 0; n < entries; ++n) {
            const auto [a, b] = copies(inbox, house, "c-" + QByteArray::number(n));
            lost += a + b == 0;
            twice += a + b > 1;
        }
        return lost == 0 && twice == 0;
    };
    waitFor(count);
    EXPECT_EQ(daemon->stop(), 0);
    count();
    std::cout << "slow careful editor saving Inbox.org (" << saves.load() << " saves): " << moved << " of " << entries
              << " refiles moved; " << twice << " entries in both files (" << (moved ? double(twice) / moved : 0.0)
              << " per successful move), " << lost << " lost\n";
    EXPECT_GT(saves.load(), 0);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(twice, 0) << "Inbox.org:\n" << read(inbox).constData() << "house.org:\n" << read(house).constData();
}

// halvornd killed (-9) at each step of a move and of the look after it,
// while an editor keeps saving both files from reads taken earlier (taking
// moved entries out of the destination, bringing some back into the
// source), then started again, twelve times; every step is reached and
// killed at twice in every run. What a move still has to settle is kept in
// the cache folder with the entry's bytes and settled at the next start:
// right after each kill every entry is in one of the files, in a listed
// late-write copy or kept for the next start, and once the editor stops and
// halvornd has settled, every entry is in at least one of the files, or its
// bytes are in a listed late-write copy.
TEST_F(MovesBesideEditorsTest, AKillAtAnyStepOfAMoveBesideAStaleSavingEditorLosesNoEntry)
{
    const QString inbox = QStringLiteral("Inbox.org");
    const QString house = QStringLiteral("Areas/Personal/house.org");
    constexpr int entries = 30;
    QByteArray captures;
    for (int n = 0; n < entries; ++n)
        captures += "* TODO Capture " + QByteArray::number(n) + "\n:PROPERTIES:\n:ID: c-" + QByteArray::number(n)
                    + "\n:END:\n";
    ASSERT_TRUE(home->writeFile(QStringLiteral("Documents/GTD/Inbox.org"), captures));
    const QByteArray staleInbox = read(inbox);
    const QByteArray staleHouse = read(house);
    const QStringList args{QStringLiteral("-vv")};

    // The editor saves the destination from its read before the first move
    // (every moved entry taken out of it again) and the source from its
    // read at its previous save of it (entries moved since come back).
    std::atomic<bool> stopEditor{false};
    std::atomic<int> saves{0};
    std::thread editor([&] {
        QByteArray inboxRead = staleInbox;
        while (!stopEditor) {
            const bool source = saves % 2 == 1;
            const QByteArray local = QFile::encodeName(gtd(source ? inbox : house));
            const QByteArray temp = local + ".editor~";
            const QByteArray bytes = (source ? inboxRead : staleHouse) + "editor " + QByteArray::number(saves.load()) + '\n';
            if (source)
                inboxRead = read(inbox);
            QFile out(QFile::decodeName(temp));
            if (out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size()) {
                out.close();
                if (::rename(temp.constData(), local.constData()) == 0)
                    ++saves;
            }
            std::this_thread::sleep_for(5ms);
        }
    });

    // Each round is killed at one step, once halvornd logged the step's own
    // line (debug lines of the move's steps, the put-back and take-out
    // warnings), or at a random instant. What makes halvornd reach a step is
    // arranged for it: any move writes the record, the destination and the
    // source; a save of the destination from its read before the first move,
    // renamed into place once a move wrote its source, takes the moved entry
    // out of the destination, which halvornd puts back; a save of the source
    // from a read taken before a move, renamed into place once that move
    // wrote the source, brings the entry back there, which halvornd takes out
    // again.
    enum class Arrange { Nothing, StaleDestination, StaleSource };
    struct Step
    {
        const char *name;
        QByteArray line;
        Arrange arrange = Arrange::Nothing;
    };
    const QList<Step> steps{{"move kept for a restart", ": kept for a restart"},
                            {"destination written", ": destination written"},
                            {"source written", ": source written"},
                            {"entry put back", "the entry was put back", Arrange::StaleDestination},
                            {"copy taken out of the source", "it was taken out again", Arrange::StaleSource},
                            {"random instant", {}}};
    // A step whose line never comes within this is one halvornd does not
    // reach: the case fails naming it.
    constexpr auto neverCame = 120s;
    const QString kept = home->filePath(QStringLiteral(".cache/halvorn/moves-unsettled.json"));
    const auto listedCopies = [&] {
        QByteArray out;
        QFile list(home->filePath(QStringLiteral(".cache/halvorn/late-writes")));
        const QByteArray listed = list.open(QIODevice::ReadOnly) ? list.readAll() : QByteArray();
        for (const QString &folder : {QString(), QStringLiteral("Areas/Personal")}) {
            const QDir dir(gtd(folder));
            for (const QString &name : dir.entryList({QStringLiteral("*.late-write-*")}, QDir::Files)) {
                QFile copy(dir.filePath(name));
                if (listed.contains(QFile::encodeName(dir.filePath(name))) && copy.open(QIODevice::ReadOnly))
                    out += copy.readAll();
            }
        }
        return out;
    };
    std::mt19937 random(20261217);
    QStringList reached;
    QMap<QString, int> kills;
    QMap<QString, qint64> longestWait; // ms from halvornd ready in a round to its step's line
    for (int round = 0; round < 12; ++round) {
        const Step &step = steps.at(round % steps.size());
        SCOPED_TRACE(step.name);
        const qsizetype logFrom = QFileInfo(home->filePath(QStringLiteral("halvornd.log"))).size();
        daemon.reset();
        start(args);
        const qsizetype from = std::max<qsizetype>(logFrom, 0);
        std::atomic<bool> stopMoves{false};
        std::thread mover([&] {
            while (!stopMoves)
                for (int n = 0; n < entries && !stopMoves; ++n) {
                    const QByteArray id = "c-" + QByteArray::number(n);
                    if (copies(inbox, house, id) == std::make_pair(1, 0))
                        daemon->query(QJsonObject{{"module", "gtd"},
                                                  {"cmd", "refile_task"},
                                                  {"params", QJsonObject{{"task_id", QString::fromLatin1(id)},
                                                                         {"project_id", "p-fence"}}}},
                                      5s);
                }
        });
        // The save that brings this round's step about, renamed into place
        // each time a move logs that it wrote its source, until the kill.
        std::thread arranger([&] {
            if (step.arrange == Arrange::Nothing)
                return;
            const bool source = step.arrange == Arrange::StaleSource;
            const QByteArray local = QFile::encodeName(gtd(source ? inbox : house));
            const QByteArray temp = local + ".stale~";
            QFile log(daemon->logPath());
            if (!log.open(QIODevice::ReadOnly) || !log.seek(from))
                return;
            QByteArray grown;
            while (!stopMoves) {
                const QByteArray bytes = source ? read(inbox) : staleHouse;
                const qsizetype written = (grown += log.readAll()).count(": source written");
                while (!stopMoves && (grown += log.readAll()).count(": source written") == written)
                    std::this_thread::yield();
                QFile out(QFile::decodeName(temp));
                if (stopMoves || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
                    continue;
                out.close();
                ::rename(temp.constData(), local.constData());
            }
        });
        bool seen = false;
        if (step.line.isEmpty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(random() % 400));
        } else {
            // The log as it grows past where this run began, looked at as
            // soon as it grows.
            QFile log(daemon->logPath());
            QByteArray grown;
            QElapsedTimer waited;
            waited.start();
            const auto until = std::chrono::steady_clock::now() + neverCame;
            // An arranged step counts after a move of this round only (a
            // start puts back what the previous kill left owed).
            const auto stepLogged = [&] {
                grown += log.readAll();
                const qsizetype moved = step.arrange == Arrange::Nothing ? 0 : grown.indexOf(": destination written");
                return moved >= 0 && grown.indexOf(step.line, moved) >= 0;
            };
            if (log.open(QIODevice::ReadOnly) && log.seek(from))
                while (!(seen = stepLogged()) && std::chrono::steady_clock::now() < until)
                    std::this_thread::yield();
            qint64 &longest = longestWait[QLatin1String(step.name)];
            longest = std::max(longest, waited.elapsed());
        }
        daemon->process().sendSignal(SIGKILL);
        stopMoves = true;
        mover.join();
        arranger.join();
        EXPECT_TRUE(seen || step.line.isEmpty()) << "round " << round << ": halvornd never reached the step \""
                                                  << step.name << "\" (no \"" << step.line.constData() << "\" logged)";
        reached << QStringLiteral("%1%2").arg(QLatin1String(step.name), seen || step.line.isEmpty() ? "" : " (not reached)");
        kills[QLatin1String(step.name)] += seen || step.line.isEmpty();
        while (daemon->process().isRunning())
            std::this_thread::sleep_for(10ms);
        // As the kill left it: each entry in a file, in a listed late-write
        // copy, or kept with its bytes for the next start.
        QSet<QString> keptIds;
        MoveRecord record;
        record.setPath(kept);
        for (const MoveRecord::Kept &move : record.read())
            if (!move.bytes.value(0).isEmpty())
                keptIds << move.fields.value(QStringLiteral("id")).toString();
        const QByteArray copied = listedCopies();
        for (int n = 0; n < entries; ++n) {
            const QByteArray id = "c-" + QByteArray::number(n);
            const auto [a, b] = copies(inbox, house, id);
            EXPECT_TRUE(a + b > 0 || copied.contains(":ID: " + id + '\n') || keptIds.contains(QString::fromLatin1(id)))
                << "round " << round << ": " << id.constData() << " is in no file, no listed copy and no kept move";
        }
    }
    stopEditor = true;
    editor.join();

    // Started once more, beside nobody: it settles what the kills left.
    daemon.reset();
    start(args);
    // The moves it took up are let go once the files have been quiet for
    // the look's watch after its last put-back (seconds); the bound only
    // catches moves that are never let go.
    const auto settleBy = std::chrono::steady_clock::now() + 90s;
    const auto noneKept = [&] {
        MoveRecord record;
        record.setPath(kept);
        return record.read().isEmpty();
    };
    while (!noneKept() && std::chrono::steady_clock::now() < settleBy)
        std::this_thread::sleep_for(50ms);
    const bool settled = noneKept();
    EXPECT_EQ(daemon->stop(), 0);
    const QByteArray wholeLog = daemon->log();
    daemon.reset();

    const QByteArray lateCopies = listedCopies();
    int lost = 0, twice = 0, onlyCopied = 0;
    for (int n = 0; n < entries; ++n) {
        const QByteArray id = "c-" + QByteArray::number(n);
        const auto [a, b] = copies(inbox, house, id);
        const bool inCopy = lateCopies.contains(":ID: " + id + '\n');
        lost += a + b == 0 && !inCopy;
        if (a + b == 0 && !inCopy) {
            // Every line of every run's log that names the entry: its story,
            // which the log's tail below may no longer hold.
            std::cout << "lost: " << id.constData() << "; the log's lines naming it:\n";
            for (const QByteArray &line : wholeLog.split('\n'))
                for (qsizetype at = line.indexOf(id); at >= 0; at = line.indexOf(id, at + 1))
                    if (at + id.size() == line.size() || !std::isdigit(uchar(line.at(at + id.size())))) {
                        std::cout << line.constData() << "\n";
                        break;
                    }
        }
        onlyCopied += a + b == 0 && inCopy;
        twice += a + b > 1;
    }
    std::cout << "12 kills beside a stale-saving editor (" << saves.load() << " saves): " << lost << " of " << entries
              << " entries lost, " << onlyCopied << " only in a late-write copy, " << twice << " in both files; "
              << (settled ? "settled" : "not settled") << "; steps: " << reached.join(QLatin1String(", ")).toStdString()
              << "; kills per step:";
    for (auto kill = kills.cbegin(); kill != kills.cend(); ++kill)
        std::cout << " " << kill.key().toStdString() << " " << kill.value() << " (line after at most "
                  << longestWait.value(kill.key()) << " ms)";
    std::cout << "\n";
    EXPECT_EQ(lost, 0) << "Inbox.org:\n" << read(inbox).constData() << "house.org:\n" << read(house).constData()
                       << "halvornd's log:\n" << wholeLog.right(20000).constData();
    EXPECT_TRUE(settled);
}
