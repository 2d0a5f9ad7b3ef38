// The file where halvornd keeps the moves it still has to settle: what it
// gives back after a kill at any moment is every move kept and not let go,
// however many moves of one entry were made and whatever line the kill cut
// short.
#include "halvornd/store/MoveRecord.h"

#include "support/TempHome.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

QJsonObject move(const QString &id, const QString &dest)
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("destination"), dest}};
}

QStringList destinations(const QList<QJsonObject> &moves)
{
    QStringList out;
    for (const QJsonObject &m : moves)
        out << m.value(QStringLiteral("id")).toString() + QLatin1Char('>') + m.value(QStringLiteral("destination")).toString();
    return out;
}

} // namespace

TEST(MoveRecord, GivesBackWhatIsKeptAndNotLetGo)
{
    TempHome home;
    const QString path = home.filePath(QStringLiteral(".cache/halvorn/moves"));
    const auto noLive = [] { return QList<std::pair<quint64, QJsonObject>>(); };
    MoveRecord record;
    record.setPath(path);

    // Two moves of one entry: letting the first go keeps the second.
    ASSERT_TRUE(record.keep(1, move(QStringLiteral("a"), QStringLiteral("house.org"))));
    ASSERT_TRUE(record.keep(2, move(QStringLiteral("b"), QStringLiteral("house.org"))));
    ASSERT_TRUE(record.keep(3, move(QStringLiteral("a"), QStringLiteral("trip.org"))));
    record.letGo(1, 2, noLive);
    EXPECT_EQ(destinations(record.read()), QStringList({"b>house.org", "a>trip.org"}));

    // A line a kill cut short is not read; the lines before it are.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_GT(file.write("{\"key\":4,\"keep\":{\"id\":\"c\",\"desti"), 0);
    file.close();
    EXPECT_EQ(destinations(record.read()), QStringList({"b>house.org", "a>trip.org"}));

    // Hundreds of moves let go: the file is written anew with those kept.
    for (quint64 key = 10; key < 400; ++key) {
        ASSERT_TRUE(record.keep(key, move(QStringLiteral("x%1").arg(key), QStringLiteral("house.org"))));
        record.letGo(key, 2, [&] {
            return QList<std::pair<quint64, QJsonObject>>{{2, move(QStringLiteral("b"), QStringLiteral("house.org"))},
                                                         {3, move(QStringLiteral("a"), QStringLiteral("trip.org"))}};
        });
    }
    EXPECT_EQ(destinations(record.read()), QStringList({"b>house.org", "a>trip.org"}));
    EXPECT_LT(QFileInfo(path).size(), 64 * 1024);
    record.letGo(2, 1, noLive);
    record.letGo(3, 0, noLive);
    EXPECT_TRUE(record.read().isEmpty());
}
