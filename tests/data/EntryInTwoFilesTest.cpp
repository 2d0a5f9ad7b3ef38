// An entry a move left in two files (the move's destination written, and the
// source saved again by an editor with the entry still in it, edited there),
// as Tarsel sees and changes it through the real halvornd: the copy first in
// scan order keeps the id, the other is listed as <id>~2, and editing,
// completing or moving either copy acts on that copy only, the other's file
// keeping every byte. A change of the <id>~2 copy first gives it an id of
// its own.
#include "data/GTDCache.h"
#include "data/GTDOps.h"
#include "data/GTDReads.h"
#include "data/HalvornClient.h"
#include "data/TaskItem.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

// The destination of the move, and the source an editor saved with the
// entry still in it, edited there; the Inbox comes first in scan order.
const QByteArray kPairHouse = "* TODO Paint fence\n"
                          ":PROPERTIES:\n:ID: t-paint\n:END:\n"
                          "* TODO Fix door\n"
                          ":PROPERTIES:\n:ID: t-door\n:END:\n";
const QByteArray kPairInbox = "* TODO Buy milk\n"
                          ":PROPERTIES:\n:ID: t-milk\n:END:\n"
                          "* TODO Fix door\n"
                          ":PROPERTIES:\n:ID: t-door\n:END:\n"
                          "Edited in the editor while the entry moved.\n";

const QString kPairHouseFile = QStringLiteral("Documents/GTD/Areas/Personal/house.org");
const QString kPairInboxFile = QStringLiteral("Documents/GTD/Inbox.org");

std::optional<TaskItem> pairCopyWithId(const QList<TaskItem> &items, const QString &id)
{
    for (const TaskItem &t : items)
        if (t.id == id)
            return t;
    return std::nullopt;
}

} // namespace

TEST(EntryInTwoFiles, EachCopyIsListedApartAndChangedAlone)
{
    struct Case
    {
        const char *name;
        bool second; // the copy chosen: the <id>~2 one in house.org
        std::function<bool(const QString &id)> act;
        QByteArray changed; // what the chosen copy's file holds afterwards ("" to leave it out)
        QByteArray gone;    // what it no longer holds
    };
    GTDOps::TaskUpdate retitle;
    retitle.title = QStringLiteral("Fix the door");
    const auto update = [&retitle](const QString &id) { return GTDOps::shared().updateTask(id, retitle); };
    const auto complete = [](const QString &id) { return GTDOps::shared().completeTask(id); };
    const auto move = [](const QString &id) { return GTDOps::shared().moveTaskToArea(id, QStringLiteral("work")); };
    const Case cases[] = {
        {"editing the first", false, update, "* TODO Fix the door\n", "* TODO Fix door\n"},
        {"editing the second", true, update, "* TODO Fix the door\n", "* TODO Fix door\n"},
        {"completing the first", false, complete, "* DONE Fix door\n", "* TODO Fix door\n"},
        {"completing the second", true, complete, "* DONE Fix door\n", "* TODO Fix door\n"},
        {"moving the first", false, move, "", "Fix door"},
        {"moving the second", true, move, "", "Fix door"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        ASSERT_TRUE(home.writeFile(kPairHouseFile, kPairHouse));
        ASSERT_TRUE(home.writeFile(kPairInboxFile, kPairInbox));
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Archive.org"), ""));
        std::unique_ptr<DaemonUnderTest> daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
        ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
        ASSERT_EQ(HalvornClient::socketPath(), daemon->socketPath());
        GTDCache::shared().clear();

        // Listed twice, each copy with its own id and file.
        const QList<TaskItem> before = GTDReads::listTasks(true);
        const std::optional<TaskItem> first = pairCopyWithId(before, QStringLiteral("t-door"));
        const std::optional<TaskItem> second = pairCopyWithId(before, QStringLiteral("t-door~2"));
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->file, home.filePath(kPairInboxFile));
        EXPECT_EQ(second->file, home.filePath(kPairHouseFile));

        const QString chosen = c.second ? second->id : first->id;
        const QString chosenFile = c.second ? kPairHouseFile : kPairInboxFile;
        const QString otherFile = c.second ? kPairInboxFile : kPairHouseFile;
        ASSERT_TRUE(c.act(chosen));
        EXPECT_EQ(home.readFile(otherFile), c.second ? kPairInbox : kPairHouse);
        const QByteArray now = home.readFile(chosenFile);
        if (!c.changed.isEmpty()) {
            EXPECT_TRUE(now.contains(c.changed)) << now.constData();
        }
        EXPECT_FALSE(now.contains(c.gone)) << now.constData();

        // The other copy is still listed under its id; the <id>~2 copy,
        // once changed, has an id of its own, written into its entry.
        const QList<TaskItem> after = GTDReads::listTasks(true);
        const std::optional<TaskItem> other = pairCopyWithId(after, c.second ? QStringLiteral("t-door") : QStringLiteral("t-door~2"));
        ASSERT_TRUE(other);
        EXPECT_EQ(other->title, QStringLiteral("Fix door"));
        EXPECT_EQ(other->state, QStringLiteral("TODO"));
        if (c.second && !c.changed.isEmpty()) {
            EXPECT_FALSE(now.contains(":ID: t-door\n")) << now.constData();
            EXPECT_EQ(now.count(":ID: "), 2) << now.constData();
        } else if (c.second) {
            QStringList own;
            for (const TaskItem &t : after)
                if (t.title == QLatin1String("Fix door") && !t.id.startsWith(QLatin1String("t-door")))
                    own << t.id;
            ASSERT_EQ(own.size(), 1) << own.join(' ').toStdString();
            EXPECT_EQ(pairCopyWithId(after, own.first())->areaId, QStringLiteral("work"));
        }
        EXPECT_EQ(daemon->stop(), 0);
        GTDCache::shared().clear();
    }
}
