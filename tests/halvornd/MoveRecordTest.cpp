// The file where halvornd keeps the moves it still has to settle: what it
// gives back after a kill at any moment is every move kept and not let go,
// however many moves of one entry were made, whatever line the kill cut
// short and whatever the moves' size; it holds a move's bytes once, as they
// are, and nothing of a move let go once the moves kept with it are few.
#include "halvornd/store/MoveRecord.h"
#include "halvornd/store/MovedBytes.h"
#include "halvornd/store/RecentMoves.h"

#include "support/TempHome.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

using Live = QList<std::pair<quint64, MoveRecord::Kept>>;

MoveRecord::Kept move(const QString &id, const QString &dest, const QList<QByteArray> &bytes = {})
{
    return {QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("destination"), dest}}, bytes};
}

QStringList destinations(const QList<MoveRecord::Kept> &moves)
{
    QStringList out;
    for (const MoveRecord::Kept &m : moves)
        out << m.fields.value(QStringLiteral("id")).toString() + QLatin1Char('>')
                   + m.fields.value(QStringLiteral("destination")).toString();
    return out;
}

// A subtree of `children` headings under a heading of level `level`, with
// lines that look like headings, JSON and record lines, and bytes that are
// not text.
QByteArray subtree(int level, int children, const QByteArray &ownLines = {})
{
    QByteArray out = QByteArray(level, '*') + " TODO Deep work\n:PROPERTIES:\n:ID: deep\n:END:\n" + ownLines;
    for (int i = 0; i < children; ++i)
        out += QByteArray(level + 1 + i % 3, '*') + " Step " + QByteArray::number(i)
               + "\n*bold* text\n{\"key\":7,\"done\":true}\n\x01\xff\xfe\t**\n";
    return out;
}

} // namespace

TEST(MoveRecord, GivesBackWhatIsKeptAndNotLetGo)
{
    TempHome home;
    const QString path = home.filePath(QStringLiteral(".cache/halvorn/moves"));
    const auto noLive = [] { return Live(); };
    MoveRecord record;
    record.setPath(path);

    // Two moves of one entry: letting the first go keeps the second.
    ASSERT_TRUE(record.keep(1, move(QStringLiteral("a"), QStringLiteral("house.org"))));
    ASSERT_TRUE(record.keep(2, move(QStringLiteral("b"), QStringLiteral("house.org"), {"one\n", QByteArray()})));
    ASSERT_TRUE(record.keep(3, move(QStringLiteral("a"), QStringLiteral("trip.org"), {"* a\n"})));
    record.letGo(1, noLive);
    EXPECT_EQ(destinations(record.read()), QStringList({"b>house.org", "a>trip.org"}));

    // A record a kill cut short (in its line or in its bytes) is not read;
    // those before it are.
    for (const QByteArray &cut : {QByteArray("{\"key\":4,\"keep\":{\"id\":\"c\",\"desti"),
                                  QByteArray("{\"key\":4,\"keep\":{\"id\":\"c\"},\"sizes\":[10]}\n* c\n")}) {
        MoveRecord again;
        again.setPath(path);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        ASSERT_GT(file.write(cut), 0);
        file.close();
        EXPECT_EQ(destinations(again.read()), QStringList({"b>house.org", "a>trip.org"})) << cut.constData();
        ASSERT_TRUE(record.rewrite({{2, move(QStringLiteral("b"), QStringLiteral("house.org"), {"one\n", QByteArray()})},
                                    {3, move(QStringLiteral("a"), QStringLiteral("trip.org"), {"* a\n"})}}));
    }
    const QList<MoveRecord::Kept> kept = record.read();
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept.at(0).bytes, QList<QByteArray>({"one\n", QByteArray()}));
    EXPECT_EQ(kept.at(1).bytes, QList<QByteArray>({"* a\n"}));

    // Hundreds of moves let go: the file is written anew with those kept.
    for (quint64 key = 10; key < 400; ++key) {
        ASSERT_TRUE(record.keep(key, move(QStringLiteral("x%1").arg(key), QStringLiteral("house.org"))));
        record.letGo(key, [&] {
            return Live{{2, move(QStringLiteral("b"), QStringLiteral("house.org"), {"one\n", QByteArray()})},
                        {3, move(QStringLiteral("a"), QStringLiteral("trip.org"), {"* a\n"})}};
        });
    }
    EXPECT_EQ(destinations(record.read()), QStringList({"b>house.org", "a>trip.org"}));
    EXPECT_LT(QFileInfo(path).size(), 64 * 1024);
    record.letGo(2, [&] { return Live{{3, move(QStringLiteral("a"), QStringLiteral("trip.org"), {"* a\n"})}}; });
    record.letGo(3, noLive);
    EXPECT_TRUE(record.read().isEmpty());
}

// A move's bytes are in the file once, as they are; a large move let go
// leaves nothing of them there, and the last move let go leaves the file
// empty.
TEST(MoveRecord, HoldsAMovesBytesOnceAndNothingOfOneLetGo)
{
    TempHome home;
    const QString path = home.filePath(QStringLiteral(".cache/halvorn/moves"));
    MoveRecord record;
    record.setPath(path);
    const QByteArray large = subtree(2, 40000);
    ASSERT_GT(large.size(), 1 << 20);
    const MoveRecord::Kept small = move(QStringLiteral("s"), QStringLiteral("house.org"), {"** s\n", "", ""});
    ASSERT_TRUE(record.keep(1, small));
    ASSERT_TRUE(record.keep(2, move(QStringLiteral("deep"), QStringLiteral("Archive.org"), {large, "* x\n", ""})));
    EXPECT_LT(QFileInfo(path).size(), large.size() + 1024);
    const QList<MoveRecord::Kept> kept = record.read();
    ASSERT_EQ(kept.size(), 2);
    EXPECT_TRUE(kept.at(1).bytes == QList<QByteArray>({large, "* x\n", ""}));

    record.letGo(2, [&] { return Live{{1, small}}; });
    EXPECT_LT(QFileInfo(path).size(), 1024);
    EXPECT_EQ(destinations(record.read()), QStringList({"s>house.org"}));
    record.letGo(1, [] { return Live(); });
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

// A record larger than any bound a reader might set is read whole: the
// moves after a move of hundreds of megabytes (let go: its bytes are not
// read at all) are there.
TEST(MoveRecord, ReadsEveryMoveWhateverTheFilesSize)
{
    TempHome home;
    const QString path = home.filePath(QStringLiteral(".cache/halvorn/moves"));
    ASSERT_TRUE(home.writeFile(QStringLiteral(".cache/halvorn/moves"), QByteArray()));
    const qint64 huge = qint64(300) << 20;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_GT(file.write("{\"key\":1,\"keep\":{\"id\":\"big\"},\"sizes\":[" + QByteArray::number(huge) + "]}\n"), 0);
        // The bytes as a hole: nothing of them is stored or read.
        ASSERT_TRUE(file.resize(file.size() + huge));
        ASSERT_TRUE(file.seek(file.size()));
        ASSERT_GT(file.write("\n{\"key\":2,\"keep\":{\"id\":\"after\"},\"sizes\":[4]}\n* a\n\n{\"key\":1,\"done\":true}\n"), 0);
    }
    ASSERT_GT(QFileInfo(path).size(), qint64(256) << 20);
    MoveRecord record;
    record.setPath(path);
    const QList<MoveRecord::Kept> kept = record.read();
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept.at(0).fields.value(QStringLiteral("id")).toString(), QStringLiteral("after"));
    EXPECT_EQ(kept.at(0).bytes, QList<QByteArray>({"* a\n"}));
}

// The subtree as placed is told again from the subtree as copied and what
// the move changed, whatever the change.
TEST(MovedBytes, TellsThePlacedSubtreeFromTheCopiedOne)
{
    const QByteArray copied = subtree(3, 200);
    const auto shifted = [&](int level) {
        QByteArray out;
        for (const QByteArray &line : copied.split('\n')) {
            qsizetype stars = 0;
            while (stars < line.size() && line[stars] == '*')
                ++stars;
            const bool heading = stars > 0 && stars < line.size() && (line[stars] == ' ' || line[stars] == '\t');
            out += (heading ? QByteArray(std::max<qsizetype>(1, stars + level - 3), '*') + line.sliced(stars) : line) + '\n';
        }
        return out.chopped(1);
    };
    const QByteArray promoted = shifted(1);
    const QByteArray archived = QByteArray(promoted).replace(":ID: deep\n", ":ID: deep\n:ARCHIVE_TIME: 2026-12-18 Fri 11:00\n");
    const struct
    {
        const char *name;
        QByteArray copied;
        QByteArray placed;
        qsizetype middleAtMost;
    } cases[] = {
        {"same", copied, copied, 0},
        {"promoted", copied, promoted, 0},
        {"demoted", copied, shifted(6), 0},
        {"archived: a line added to its drawer", copied, archived, 64},
        {"a last line feed added", copied.chopped(1), copied, 64},
        {"headings not shifted alike", "*** a\n***** b\n**** c\n", "* a\n* b\n* c\n", 64},
        {"nothing alike", "** a\nb\n", "text\n", 8},
        {"empty", "", "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const MovedBytes::Placed p = MovedBytes::describe(c.copied, c.placed);
        EXPECT_LE(p.middle.size(), c.middleAtMost);
        EXPECT_TRUE(MovedBytes::placed(c.copied, p) == c.placed);
    }
    EXPECT_FALSE(MovedBytes::placed("** a\n", {0, 3, 9, {}}));
}

// A move kept by one run is taken up by the next with its bytes as they
// were, from this version's record and from the previous version's.
TEST(RecentMovesRecord, ARestartTakesUpEachMoveWithItsBytes)
{
    TempHome home;
    const QString path = home.filePath(QStringLiteral(".cache/halvorn/moves-unsettled.json"));
    RecentMoves::Move m;
    m.id = QStringLiteral("deep");
    m.title = QStringLiteral("Deep work");
    m.sourcePath = home.filePath(QStringLiteral("GTD/Tasks.org"));
    m.destPath = home.filePath(QStringLiteral("GTD/Archive.org"));
    m.copied = subtree(2, 3000);
    m.placed = QByteArray(m.copied).replace(":ID: deep\n", ":ID: deep\n:ARCHIVE_FILE: Tasks.org\n").replace("\n**", "\n*").sliced(1);
    m.parentId = QStringLiteral("p");
    m.parentLine = "* PROJECT House\n";
    {
        RecentMoves first;
        first.keepIn(path);
        ASSERT_TRUE(first.begin(m, nullptr));
    }
    EXPECT_LT(QFileInfo(path).size(), m.copied.size() + 4096);

    const auto takenUp = [&] {
        RecentMoves next;
        next.keepIn(path);
        return next.live();
    };
    const auto expectTheMove = [&](const QList<RecentMoves::Move> &moves) {
        ASSERT_EQ(moves.size(), 1);
        EXPECT_EQ(moves.at(0).id, m.id);
        EXPECT_EQ(moves.at(0).sourcePath, m.sourcePath);
        EXPECT_EQ(moves.at(0).destPath, m.destPath);
        EXPECT_TRUE(moves.at(0).copied == m.copied);
        EXPECT_TRUE(moves.at(0).placed == m.placed);
        EXPECT_EQ(moves.at(0).parentLine, m.parentLine);
        EXPECT_TRUE(moves.at(0).owed);
    };
    {
        SCOPED_TRACE("this version's record");
        expectTheMove(takenUp());
    }
    {
        SCOPED_TRACE("the previous version's record");
        const QJsonObject old{{QStringLiteral("id"), m.id},
                              {QStringLiteral("title"), m.title},
                              {QStringLiteral("source"), m.sourcePath},
                              {QStringLiteral("destination"), m.destPath},
                              {QStringLiteral("placed"), QString::fromLatin1(m.placed.toBase64())},
                              {QStringLiteral("copied"), QString::fromLatin1(m.copied.toBase64())},
                              {QStringLiteral("parent_id"), m.parentId},
                              {QStringLiteral("parent_line"), QString::fromLatin1(m.parentLine.toBase64())}};
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QJsonDocument(QJsonObject{{QStringLiteral("key"), 5}, {QStringLiteral("keep"), old}}).toJson(QJsonDocument::Compact) + '\n');
        file.write("{\"key\":6,\"keep\":{\"id\":\"gone\",\"source\":\"a\",\"destination\":\"b\",\"placed\":\"KiBh\"}}\n{\"key\":6,\"done\":true}\n");
        file.close();
        expectTheMove(takenUp());
        // Written anew in this version's form.
        EXPECT_LT(QFileInfo(path).size(), m.copied.size() + 4096);
        expectTheMove(takenUp());
    }
}
