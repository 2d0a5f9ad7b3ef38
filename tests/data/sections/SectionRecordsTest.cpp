/*
 * Checks the records and preferences the sections are built from: metrics, tasks, date texts,
 * bridge replies, and the section order and expansion that a GTDStore takes from Defaults. The
 * first tests call decoders on literal input. The fixture tests store values or files first, then
 * build a GTDStore and look at what it made of them. Defaults is shared between tests, so the
 * fixture resets it on both sides of each one.
 */
#include "data/sections/GTDMetrics.h"
#include "data/sections/GTDStore.h"
#include "data/sections/GTDTask.h"
#include "data/sections/HalvornDB.h"
#include "data/sections/IndexDateText.h"
#include "data/sections/SectionBridgeStats.h"
#include "data/sections/SectionPreferences.h"
#include "platform/Defaults.h"
#include "support/TempHome.h"
#include "../TimeZoneScope.h"
#include "StoreWait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Ten counters and updated_at are the eleven integer keys; "extra" must be ignored. The tests
// change this text by replacing exact pieces such as "next":12, so another value or spacing here
// would turn a replacement into a no-op and leave valid input where a failure is expected.
const char fullMetrics[] = R"({"total":57,"next":12,"todo":21,"waiting":4,"someday":9,"projects":8,)"
                           R"("overdue":3,"recurring":2,"inbox":6,"reminders":5,"updated_at":1772697600,"extra":"x"})";

TEST(GTDMetricsDecoding, AllElevenIntegerKeysAreRequired)
{
    const auto metrics = GTDMetrics::fromJsonBytes(fullMetrics);
    ASSERT_TRUE(metrics);
    EXPECT_EQ(metrics->total, 57);
    EXPECT_EQ(metrics->inbox, 6);
    EXPECT_EQ(metrics->reminders, 5);
    EXPECT_EQ(metrics->updatedAt, 1772697600);
    // Fails as soon as toJson leaves out a key that fromJson requires.
    EXPECT_EQ(GTDMetrics::fromJson(metrics->toJson()), metrics);

    struct Case
    {
        const char *name;
        QByteArray text;
    };
    QByteArray missing = fullMetrics;
    // The comma goes with the pair, so the text stays valid JSON and the refusal comes from the
    // absent key.
    missing.replace("\"recurring\":2,", "");
    QByteArray fraction = fullMetrics;
    fraction.replace("\"next\":12", "\"next\":12.5");
    QByteArray text = fullMetrics;
    text.replace("\"todo\":21", "\"todo\":\"21\"");
    for (const Case &c : {Case{"missing key", missing}, Case{"fraction", fraction}, Case{"text value", text},
                          Case{"not json", "{"}, Case{"array", "[]"}}) {
        QString error;
        EXPECT_FALSE(GTDMetrics::fromJsonBytes(c.text, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

// Equality follows the build, not the contents: a copy is equal and hashes alike, while a task
// filled with the same taskId and title is not. Code that looks for an entry again after a reload
// has to compare taskId.
TEST(GTDTaskRecord, EveryBuildIsANewIdentity)
{
    GTDTask a;
    a.taskId = QStringLiteral("t-1");
    a.title = QStringLiteral("Call Ann");
    GTDTask b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    GTDTask c;
    c.taskId = a.taskId;
    c.title = a.title;
    EXPECT_NE(a, c);   // same entry, read again: another id
}

TEST(IndexDateText, FormsInOrder)
{
    // Texts without a zone are read as local time, so the zone is pinned. Copenhagen is an hour
    // ahead of UTC in January, which makes a mix-up of local time and UTC visible: local midnight
    // is 23:00 UTC the day before.
    TimeZoneScope zone("Europe/Copenhagen");
    const QDateTime midnight(QDate(2024, 1, 31), QTime(0, 0));
    EXPECT_EQ(IndexDateText::parse(QStringLiteral("2024-01-31")), midnight);
    EXPECT_EQ(IndexDateText::parse(QStringLiteral("2024-01-31T10:00:00Z")),
              QDateTime(QDate(2024, 1, 31), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(IndexDateText::parse(QStringLiteral("2024-01-31T10:00:00.250Z")),
              QDateTime(QDate(2024, 1, 31), QTime(10, 0, 0, 250), Qt::UTC));
    EXPECT_EQ(IndexDateText::parse(QStringLiteral("2024-01-31 10:00:05")), QDateTime(QDate(2024, 1, 31), QTime(10, 0, 5)));
    // Without seconds the time is dropped and the date alone counts, just as with the weekday text
    // below.
    EXPECT_EQ(IndexDateText::parse(QStringLiteral("2024-01-31 10:00")), midnight);
    EXPECT_EQ(IndexDateText::parse(QStringLiteral("2024-01-31 Wed")), midnight);
    EXPECT_FALSE(IndexDateText::parse(QStringLiteral("tomorrow")));
    EXPECT_FALSE(IndexDateText::parse(QStringLiteral("")));
    EXPECT_FALSE(IndexDateText::parse(std::nullopt));
}

// Wraps a list in the envelope of a successful bridge reply, with the list under its key inside
// "data".
QJsonObject success(const QString &key, const QJsonArray &list)
{
    return QJsonObject{{QStringLiteral("success"), true}, {QStringLiteral("data"), QJsonObject{{key, list}}}};
}

// Two of five accounts stay. "b" has an empty name, "c" has only an identifier for a name, and the
// last has no id. "d" stays although its unread count is text; that count reads as 0.
TEST(SectionBridgeStats, MailAccountsWithoutDisplayNameAreLeftOut)
{
    const QJsonArray accounts{
        QJsonObject{{"id", "a"}, {"name", "Work"}, {"inbox_unread", 3}, {"total_unread", 7}},
        QJsonObject{{"id", "b"}, {"name", ""}, {"inbox_unread", 1}, {"total_unread", 1}},
        QJsonObject{{"id", "c"}, {"name", "0F4C2A1E-1111-2222-3333-444455556666"}, {"inbox_unread", 1}},
        QJsonObject{{"id", "d"}, {"name", "Home"}, {"inbox_unread", "x"}},
        QJsonObject{{"name", "No id"}},
    };
    const auto kept = SectionBridgeStats::mailAccounts(success(QStringLiteral("accounts"), accounts));
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 2);
    EXPECT_EQ((*kept)[0].name, QStringLiteral("Work"));
    EXPECT_EQ((*kept)[0].inboxUnread, 3);
    EXPECT_EQ((*kept)[0].totalUnread, 7);
    EXPECT_EQ((*kept)[1].name, QStringLiteral("Home"));
    EXPECT_EQ((*kept)[1].inboxUnread, 0);

    // A failed reply, or a list holding something other than objects, gives no value at all, which
    // callers can tell from an empty list.
    EXPECT_FALSE(SectionBridgeStats::mailAccounts(QJsonObject{{"success", false}}));
    EXPECT_FALSE(SectionBridgeStats::mailAccounts(
        QJsonObject{{"success", true}, {"data", QJsonObject{{"accounts", QJsonArray{1}}}}}));
}

// The count and the list have different limits: 12 open reminders are counted but 10 items are
// kept. The completed one and the one without is_completed do not count as incomplete.
TEST(SectionBridgeStats, RemindersReadTheBridgeKeys)
{
    QJsonArray reminders;
    for (int i = 0; i < 12; ++i)
        reminders.append(QJsonObject{{"id", QString::number(i)}, {"title", QStringLiteral("R%1").arg(i)},
                                     {"list", "Errands"}, {"is_completed", false},
                                     {"due_date", "2026-03-05T09:00:00Z"}});
    reminders.append(QJsonObject{{"id", "done"}, {"title", "Done"}, {"is_completed", true}});
    reminders.append(QJsonObject{{"id", "odd"}, {"title", "No state"}});
    const auto stats = SectionBridgeStats::reminders(success(QStringLiteral("reminders"), reminders));
    ASSERT_TRUE(stats);
    EXPECT_EQ(stats->incomplete, 12);
    ASSERT_EQ(stats->items.size(), 10);
    EXPECT_EQ(stats->items[0].list, QStringLiteral("Errands"));
    EXPECT_EQ(stats->items[0].dueDate, QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC));
    EXPECT_FALSE(stats->items[0].isCompleted);
}

// The store over an index that does not exist, in an empty home: only the
// preferences matter here.
class SectionPreferencesTest : public ::testing::Test
{
protected:
    // Has to stay above index, whose initializer takes its path from home.
    TempHome home;
    HalvornDB index{home.filePath(QStringLiteral(".cache/halvorn/halvorn.db"))};

    void SetUp() override { Defaults::resetForTesting(); }
    void TearDown() override { Defaults::resetForTesting(); }

    // An absent or undecodable value becomes an empty list, so a comparison with a filled list
    // still fails.
    static QList<SectionType> decoded(const QString &key)
    {
        return SectionPreferences::decode(Defaults::standard().value(key)).value_or(QList<SectionType>{});
    }
};

TEST_F(SectionPreferencesTest, DefaultsWithNothingStored)
{
    GTDStore store(&index);
    EXPECT_EQ(store.sectionOrder(), SectionTypes::all());
    EXPECT_EQ(store.expandedSections(), (QSet<SectionType>{SectionType::overdue, SectionType::next}));
}

// One unknown name rejects the whole list, and the default takes its place. A valid list is taken
// as it stands: ["Projects"] is not filled up with the other sections, and [] means nothing is
// expanded rather than nothing stored.
TEST_F(SectionPreferencesTest, StoredValuesAreTakenOrRejectedWhole)
{
    struct Case
    {
        const char *name;
        QString order;
        QString expanded;
        QList<SectionType> wantOrder;
        QSet<SectionType> wantExpanded;
    };
    const QList<SectionType> all = SectionTypes::all();
    const QSet<SectionType> fallback{SectionType::overdue, SectionType::next};
    const QList<Case> cases{
        {"unknown name", R"(["Inbox","Later"])", R"(["Inbox","Later"])", all, fallback},
        {"duplicates kept", R"(["Inbox","Inbox"])", R"(["Inbox"])", {SectionType::inbox, SectionType::inbox},
         {SectionType::inbox}},
        {"empty expanded", R"(["Projects"])", R"([])", {SectionType::projects}, {}},
        {"escaped slash", R"(["Someday\/Maybe"])", R"(["Someday/Maybe"])", {SectionType::someday},
         {SectionType::someday}},
        {"not an array", R"({"a":1})", R"("Inbox")", all, fallback},
        {"not json", R"([)", R"(x)", all, fallback},
    };
    for (const Case &c : cases) {
        Defaults::standard().setValue(GTDStore::sectionOrderKey, c.order);
        Defaults::standard().setValue(GTDStore::expandedSectionsKey, c.expanded);
        GTDStore store(&index);
        EXPECT_EQ(store.sectionOrder(), c.wantOrder) << c.name;
        EXPECT_EQ(store.expandedSections(), c.wantExpanded) << c.name;
    }
    // A value of another type than the stored bytes counts as absent.
    Defaults::standard().setValue(GTDStore::expandedSectionsKey, QStringList{QStringLiteral("Inbox")});
    GTDStore store(&index);
    EXPECT_EQ(store.expandedSections(), fallback);
}

TEST_F(SectionPreferencesTest, ToggleWritesBothValuesAndSurvivesARestart)
{
    {
        GTDStore store(&index);
        store.toggleSection(SectionType::inbox);
        EXPECT_TRUE(store.expandedSections().contains(SectionType::inbox));
        // Only the expansion changed, yet the default order is now stored too.
        EXPECT_EQ(decoded(GTDStore::sectionOrderKey), SectionTypes::all());
        const QList<SectionType> expanded = decoded(GTDStore::expandedSectionsKey);
        EXPECT_EQ(QSet<SectionType>(expanded.begin(), expanded.end()),
                  (QSet<SectionType>{SectionType::overdue, SectionType::next, SectionType::inbox}));
        store.toggleSection(SectionType::inbox);
        EXPECT_EQ(store.expandedSections(), (QSet<SectionType>{SectionType::overdue, SectionType::next}));
        // Leaves just Overdue expanded, which differs from the default, so the reload below cannot
        // pass by falling back.
        store.toggleSection(SectionType::next);
        // The values must have reached the file before the reset below makes Defaults read it
        // again.
        ASSERT_TRUE(Defaults::standard().sync());
    }
    const QString stored = Defaults::standard().string(GTDStore::sectionOrderKey).value_or(QString());
    // Pins the stored text itself, including the slash written as \/.
    EXPECT_EQ(stored, QStringLiteral(R"(["Overdue","Inbox","Next Actions","Projects","Waiting For","Someday\/Maybe"])"));
    Defaults::resetForTesting();   // read back from the file
    GTDStore store(&index);
    EXPECT_EQ(store.expandedSections(), QSet<SectionType>{SectionType::overdue});
    EXPECT_EQ(store.sectionOrder(), SectionTypes::all());
}

TEST_F(SectionPreferencesTest, InboxZeroCountWithoutMailAccounts)
{
    // Written before the store is built, so the load that settled() waits for finds it.
    ASSERT_TRUE(home.writeFile(QStringLiteral(".cache/halvorn/gtd.json"), fullMetrics));
    GTDStore store(&index);
    ASSERT_TRUE(StoreWait::settled(store));
    EXPECT_EQ(store.metrics().inbox, 6);
    EXPECT_TRUE(store.mailStats().accounts.isEmpty());
    EXPECT_EQ(store.inboxZeroCount(), store.metrics().inbox + store.reminderStats().incomplete);
}

} // namespace
