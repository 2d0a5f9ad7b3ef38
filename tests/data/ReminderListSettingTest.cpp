/*
 * Two threads change reminder lists at the same time against one halvornd in a temporary home, one
 * through ReminderListSetting and one by sending add and remove requests to the daemon itself. The
 * result is then read twice, as the daemon's config reply and as the YAML text on disk. Both
 * threads must be joined before the flags or the setting are read.
 */
#include "data/HalvornClient.h"
#include "data/inboxsources/ReminderListSetting.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <gtest/gtest.h>

#include <thread>

namespace {

// A set is compared because the order in which two threads' names land in the list is not fixed. A
// value that is not an array gives an empty set.
QSet<QString> namesOf(const QJsonValue &lists)
{
    QSet<QString> names;
    for (const QJsonValue &name : lists.toArray())
        names.insert(name.toString());
    return names;
}

} // namespace

// Tarsel turns its lists on and off while another program (another Tarsel,
// a script) turns other lists on and off in the same setting, against the
// real halvornd: each writer's lists end as that writer left them, none is
// undone by the other's write.
TEST(ReminderListSetting, TwoWritersTurningDifferentListsOnAndOffLoseNothing)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral(".config/halvorn/config.yaml"),
                               "# chosen by hand\n"
                               "integrations:\n"
                               "    reminders:\n"
                               "        enabled: true\n"
                               "        enabled_lists:\n"
                               "            - Kept\n"));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO x\n"));
    auto daemon = DaemonUnderTest::halvornd(home);
    ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();

    constexpr int Lists = 12;
    // "Kept" belongs to neither writer, so it must survive both. The even numbers 0 to 10 add six
    // names per writer, which makes 13 names in all.
    QSet<QString> expected{QStringLiteral("Kept")};
    for (int i = 0; i < Lists; ++i) {
        // Every writer turns each of its lists on; the odd ones go off again.
        if (i % 2 == 0) {
            expected.insert(QStringLiteral("Tarsel %1").arg(i));
            expected.insert(QStringLiteral("Other %1").arg(i));
        }
    }
    // Each flag is written by one thread only and read after the joins, so a plain bool needs no
    // lock.
    bool tarselOk = true;
    bool otherOk = true;
    std::thread tarsel([&] {
        for (int i = 0; i < Lists; ++i) {
            const QString name = QStringLiteral("Tarsel %1").arg(i);
            // The call stands left of && so that it runs even after an earlier failure; the other
            // way round, one failure would skip the writes that follow.
            tarselOk = ReminderListSetting::setEnabled(name, true).ok && tarselOk;
            if (i % 2 == 1)
                tarselOk = ReminderListSetting::setEnabled(name, false).ok && tarselOk;
        }
    });
    std::thread other([&] {
        for (int i = 0; i < Lists; ++i) {
            const QString name = QStringLiteral("Other %1").arg(i);
            const auto send = [&](const char *action) {
                const QJsonObject reply = daemon->query(
                    {{"module", "config"}, {"cmd", "reminder_lists"}, {"params", QJsonObject{{"action", action}, {"name", name}}}});
                return reply.value(QStringLiteral("success")).toBool();
            };
            otherOk = send("add") && otherOk;
            if (i % 2 == 1)
                otherOk = send("remove") && otherOk;
        }
    });
    tarsel.join();
    other.join();
    EXPECT_TRUE(tarselOk);
    EXPECT_TRUE(otherOk);

    const auto data = HalvornClient::query(QStringLiteral("config"), QStringLiteral("get"),
                                           QJsonObject{{QStringLiteral("section"), QStringLiteral("integrations")}});
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(namesOf(data->toObject().value("reminders").toObject().value("enabled_lists")), expected);
    const QByteArray file = home.readFile(QStringLiteral(".config/halvorn/config.yaml"));
    EXPECT_TRUE(file.startsWith("# chosen by hand\n")) << file.toStdString();
    // The exact indent and the line break tie each name to a whole list item, written in the
    // layout the file started with.
    for (const QString &name : expected)
        EXPECT_TRUE(file.contains(("            - " + name + "\n").toUtf8())) << name.toStdString();
    EXPECT_EQ(daemon->stop(), 0);
}
