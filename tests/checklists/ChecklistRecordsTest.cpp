/*
 * Pins what the checklist value types make of complete, partial and malformed JSON, and the row
 * texts derived from them. Most tests parse a literal with json(), hand the object to a type's
 * static fromJson and compare the resulting fields; the duration, rate and indentation tables feed
 * plain numbers straight to the formatting functions instead. The recurring theme is which
 * fallback a bad value gets: a generated id, a default, the current time, an empty list or no
 * value. The tests share no mutable state and need no daemon, so they can run in any order.
 */
#include "checklists/Checklist.h"
#include "checklists/ChecklistItemRowDelegate.h"
#include "checklists/ChecklistSession.h"
#include "checklists/ChecklistTemplate.h"
#include "checklists/HistoryEntry.h"
#include "checklists/HistoryEntryRowDelegate.h"
#include "checklists/ProjectPreview.h"

#include <QJsonDocument>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace ChecklistRecordsTestFile {

// A text that does not parse, or whose top level is an array, gives an empty object rather than an
// error. A typo in a literal therefore acts like {} and can let a test of defaults pass by
// accident.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

// Accepts a bare upper-case UUID in 8-4-4-4-12 form. Braces or lower-case digits fail the match,
// so ids written by plain QUuid::toString() would not pass.
bool isFreshId(const QString &id)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    return shape.match(id).hasMatch();
}

TEST(ChecklistRecords, EmptyTemplateTakesDefaultsAndAFreshIdentity)
{
    const ChecklistTemplate a = ChecklistTemplate::fromJson({});
    const ChecklistTemplate b = ChecklistTemplate::fromJson({});
    EXPECT_TRUE(isFreshId(a.id)) << a.id.toStdString();
    // Two parses of the same empty object must differ, which rules out a constant or an id derived
    // from the input.
    EXPECT_NE(a.id, b.id);
    EXPECT_TRUE(a.checklistId.isEmpty() && a.slug.isEmpty() && a.title.isEmpty() && a.description.isEmpty());
    // Compared as UTF-8 bytes, so the expected glyph can be written in ASCII escapes.
    EXPECT_EQ(a.icon.toUtf8(), QByteArray("\xF3\xB0\x84\xB5"));
    EXPECT_EQ(a.itemCount, 0);
    EXPECT_EQ(a.branchCount, 0);
    EXPECT_FALSE(a.archived);

    // The reply's "id" is not a template's identity; its checklist_id is.
    const ChecklistTemplate withId = ChecklistTemplate::fromJson(json(R"({"checklist_id":"","id":"abc"})"));
    // An empty checklist_id counts as missing: a new id is generated and "abc" is not used in its
    // place.
    EXPECT_NE(withId.id, QStringLiteral("abc"));
    EXPECT_TRUE(isFreshId(withId.id));
    const ChecklistTemplate full = ChecklistTemplate::fromJson(
        json(R"({"checklist_id":"c1","slug":"s","title":"T","icon":"X","item_count":4,"branch_count":1.0,"archived":true})"));
    EXPECT_EQ(full.id, QStringLiteral("c1"));
    EXPECT_EQ(full.icon, QStringLiteral("X"));
    EXPECT_EQ(full.itemCount, 4);
    // 1.0 is a whole number and is read as 1, unlike the 2.5 below, which falls back to 0.
    EXPECT_EQ(full.branchCount, 1);
    EXPECT_TRUE(full.archived);
    // A count with a fraction, or of another type, is no count.
    EXPECT_EQ(ChecklistTemplate::fromJson(json(R"({"item_count":2.5,"branch_count":"3"})")).itemCount, 0);
}

TEST(ChecklistRecords, ItemsReadTheirKindsFlagsAndValues)
{
    // With no keys at all an item is a checkable, enabled, static line at level 2, and its
    // optional fields hold no value rather than an empty one.
    const ChecklistItem plain = ChecklistItem::fromJson({});
    EXPECT_TRUE(isFreshId(plain.id));
    EXPECT_EQ(plain.level, 2);
    EXPECT_EQ(plain.type, ChecklistItem::ItemType::Static);
    EXPECT_TRUE(plain.checkable);
    EXPECT_TRUE(plain.enabled);
    EXPECT_FALSE(plain.optional);
    EXPECT_FALSE(plain.branchId || plain.parentId || plain.query || plain.condition || plain.dynamicValue);
    // An item keeps an id that is present but empty; just a missing one is replaced. Templates
    // differ, since they replace an empty checklist_id too.
    EXPECT_EQ(ChecklistItem::fromJson(json(R"({"id":""})")).id, QString());

    // Kinds match by exact lower-case spelling. "Dynamic" and the unknown "manual" both end as
    // Static.
    const struct {
        const char *type;
        ChecklistItem::ItemType expected;
    } types[] = {{"static", ChecklistItem::ItemType::Static},  {"dynamic", ChecklistItem::ItemType::Dynamic},
                 {"generated", ChecklistItem::ItemType::Generated}, {"Dynamic", ChecklistItem::ItemType::Static},
                 {"manual", ChecklistItem::ItemType::Static}};
    for (const auto &row : types) {
        QJsonObject object{{"type", QString::fromLatin1(row.type)}};
        EXPECT_EQ(ChecklistItem::fromJson(object).type, row.expected) << row.type;
    }
    // The lookup itself reports an unknown spelling as no match, while fromJson turns the same
    // text into Static.
    EXPECT_FALSE(ChecklistItem::typeFromText(QStringLiteral("Dynamic")));

    // Numbers become whole-number text cut toward zero: 3.9 gives "3" and -2.5 gives "-2". 1e30
    // exceeds 64 bits and gives no value, as do objects and arrays. The last row is 2^53 + 1,
    // which a double cannot hold, so it passes only if the number is read as an integer.
    const struct {
        const char *reply;
        std::optional<QString> expected;
    } values[] = {{R"({"value":3.9})", QStringLiteral("3")},     {R"({"value":-2.5})", QStringLiteral("-2")},
                  {R"({"value":42})", QStringLiteral("42")},     {R"({"value":"ok"})", QStringLiteral("ok")},
                  {R"({"value":{"a":1}})", std::nullopt},         {R"({"value":[1]})", std::nullopt},
                  {R"({"value":1e30})", std::nullopt},            {R"({})", std::nullopt},
                  {R"({"value":9007199254740993})", QStringLiteral("9007199254740993")}};
    for (const auto &row : values)
        EXPECT_EQ(ChecklistItem::fromJson(json(row.reply)).dynamicValue, row.expected) << row.reply;

    const ChecklistItem full = ChecklistItem::fromJson(json(
        R"({"id":"i1","title":"Inbox","level":3,"type":"dynamic","checkable":false,"enabled":false,"optional":true,
            "branch_id":"b","parent_id":"p","query":{"module":"gtd","cmd":"metrics","field":"inbox"},"condition":"c",
            "outcomes":[{"id":"o1","label":"Yes","suggests":["x"]},{"label":"No"}]})"));
    EXPECT_EQ(full.level, 3);
    EXPECT_FALSE(full.checkable);
    EXPECT_FALSE(full.enabled);
    EXPECT_TRUE(full.optional);
    EXPECT_EQ(full.branchId, QStringLiteral("b"));
    // The three query parts are compared as one value, in the order module, cmd, field.
    EXPECT_EQ(full.query, (ChecklistItem::ItemQuery{"gtd", "metrics", "inbox"}));
    ASSERT_EQ(full.outcomes.size(), 2);
    EXPECT_EQ(full.outcomes[0], (ItemOutcome{"o1", "Yes", {"x"}}));
    // The second outcome came without an id and gets a generated one.
    EXPECT_TRUE(isFreshId(full.outcomes[1].id));

    // Items are the same item when their ids are.
    EXPECT_EQ(ChecklistItem::fromJson(json(R"({"id":"x","title":"A"})")),
              ChecklistItem::fromJson(json(R"({"id":"x","title":"B"})")));
}

TEST(ChecklistRecords, ListsWithAForeignElementAreEmpty)
{
    // One string among the objects discards the whole items list, the two valid entries included,
    // while branches in the same reply is still read.
    const Checklist c = Checklist::fromJson(
        json(R"({"checklist_id":"c","items":[{"id":"a"},"stray",{"id":"b"}],"branches":[{"id":"br","title":"Travel"}],
                 "file":"/x.org"})"));
    EXPECT_TRUE(c.items.isEmpty());
    ASSERT_EQ(c.branches.size(), 1);
    EXPECT_EQ(c.branches[0].title, QStringLiteral("Travel"));
    EXPECT_EQ(c.file, QStringLiteral("/x.org"));
    // The same rule holds for a list of strings: the number 1 empties it, "a" included.
    const ChecklistBranch branch = ChecklistBranch::fromJson(json(R"({"suggested_by":["a",1]})"));
    EXPECT_TRUE(branch.suggestedBy.isEmpty());
}

TEST(ChecklistRecords, SessionAndHistoryDates)
{
    // A start time that is missing, empty, unreadable or of another type becomes the current time.
    // The second of slack on either side absorbs rounding between the two clock readings.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    for (const char *reply : {R"({"started_at":"yesterday"})", R"({})", R"({"started_at":""})", R"({"started_at":5})"}) {
        const ChecklistSession s = ChecklistSession::fromJson(json(reply));
        EXPECT_GE(s.startedAt, before) << reply;
        EXPECT_LE(s.startedAt, QDateTime::currentDateTimeUtc().addSecs(1)) << reply;
    }
    // An end time gets no such fallback. Empty or unreadable text leaves it unset, because a
    // made-up time would turn an open run into a finished one.
    const ChecklistSession open = ChecklistSession::fromJson(json(R"({"completed_at":""})"));
    EXPECT_FALSE(open.completedAt);
    EXPECT_FALSE(ChecklistSession::fromJson(json(R"({"completed_at":"soon"})")).completedAt);
    const ChecklistSession done = ChecklistSession::fromJson(
        json(R"({"session_id":"s1","started_at":"2024-03-01T09:30:00Z","completed_at":"2024-03-01","progress":0.5,
                 "items":[{"item_id":"a","cached_value":7},{"item_id":"b","cached_value":2.5},{"item_id":""}]})"));
    EXPECT_EQ(done.id, QStringLiteral("s1"));
    EXPECT_EQ(done.startedAt, QDateTime(QDate(2024, 3, 1), QTime(9, 30), Qt::UTC));
    // A date without a time is read as midnight UTC, not local midnight.
    EXPECT_EQ(done.completedAt, QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::UTC));
    EXPECT_DOUBLE_EQ(done.progress, 0.5);
    ASSERT_EQ(done.items.size(), 3);
    EXPECT_EQ(done.items[0].cachedValue, QStringLiteral("7"));
    EXPECT_EQ(done.items[0].level, 2);
    // A cached 2.5 is dropped, whereas an item's own value of 3.9 is cut to "3" in the table
    // above.
    EXPECT_FALSE(done.items[1].cachedValue);
    // A session item with an empty item_id gets a generated id, unlike a ChecklistItem with an
    // empty id.
    EXPECT_TRUE(isFreshId(done.items[2].id));

    // A history entry without an end time takes the current time, not its start time from 2024.
    const HistoryEntry entry = HistoryEntry::fromJson(json(R"({"started_at":"2024-03-01T09:00:00Z"})"));
    EXPECT_GE(entry.completedAt, before);
}

TEST(ChecklistRecords, DurationsAndCompletionTexts)
{
    // Zero parts are left out from one hour up: 125 is 2 * 60 + 5 and reads "2h 5m", while 180
    // reads "3h". Below 60, negatives included, the number stays in minutes.
    const std::pair<qint64, const char *> durations[] = {{0, "0m"},   {45, "45m"},     {59, "59m"}, {-5, "-5m"},
                                                         {60, "1h"},  {61, "1h 1m"},   {125, "2h 5m"},
                                                         {180, "3h"}};
    for (const auto &[minutes, text] : durations)
        EXPECT_EQ(HistoryEntry::formatDuration(minutes), QLatin1String(text)) << minutes;

    // The percentage is cut, not rounded: 0.999 gives 99, so 100 is kept for a full run. A rate
    // whose percentage does not fit 64 bits gives no value.
    const std::pair<double, std::optional<qint64>> rates[] = {{0.999, 99}, {1.0, 100}, {0.0, 0},
                                                              {1e300, std::nullopt}, {-1e300, std::nullopt}};
    for (const auto &[rate, percent] : rates) {
        HistoryEntry entry;
        entry.completionRate = rate;
        EXPECT_EQ(entry.completionPercent(), percent) << rate;
    }
    HistoryEntry entry;
    entry.completionRate = 0.8;
    EXPECT_EQ(HistoryEntryRowDelegate::completionText(entry), QStringLiteral("80% completed"));
    // NaN has no percentage, so the text drops the number instead of printing a meaningless one.
    entry.completionRate = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(HistoryEntryRowDelegate::completionText(entry), QStringLiteral("completed"));
}

TEST(ChecklistRecords, ItemRowsIndentAndBadgeInOrder)
{
    // Each level past the first adds 16, so level 3 gives (3 - 1) * 16 = 32. Level 0 stays at 0
    // and does not go negative.
    const std::pair<qint64, int> indents[] = {{0, 0}, {1, 0}, {2, 16}, {3, 32}};
    for (const auto &[level, points] : indents)
        EXPECT_EQ(ChecklistItemRowDelegate::indentation(level), points) << level;
    EXPECT_EQ(ChecklistItemRowDelegate::indentation(ChecklistItem::fromJson({}).level), 16);

    const ChecklistItem all = ChecklistItem::fromJson(json(R"({"type":"dynamic","optional":true,"branch_id":"travel"})"));
    EXPECT_EQ(ChecklistItemRowDelegate::badges(all), (QStringList{"dynamic", "optional", "travel"}));
    // A title passed as second argument replaces the raw branch id in the last badge.
    EXPECT_EQ(ChecklistItemRowDelegate::badges(all, "Travel"), (QStringList{"dynamic", "optional", "Travel"}));
    // Presence, not content, decides the branch badge.
    EXPECT_EQ(ChecklistItemRowDelegate::badges(ChecklistItem::fromJson(json(R"({"branch_id":""})"))), QStringList{""});
    // Of the two non-static kinds, dynamic gets a badge and generated gets none.
    EXPECT_TRUE(ChecklistItemRowDelegate::badges(ChecklistItem::fromJson(json(R"({"type":"generated"})"))).isEmpty());
}

TEST(ChecklistRecords, PreviewReadsNestedListsOnly)
{
    const ProjectPreview preview = ProjectPreview::fromJson(
        json(R"({"would_create":{"tasks":[{"id":"t","title":"Pack","has_outcomes":true}]},
                 "would_skip":{"items":["Optional one"]},"available_branches":[{"id":"b"}]})"));
    ASSERT_EQ(preview.wouldCreate.size(), 1);
    // The reply names no level, so the task takes 2, the same default as an item.
    EXPECT_EQ(preview.wouldCreate[0], (ProjectPreview::PreviewTask{"t", "Pack", 2, true}));
    EXPECT_EQ(preview.wouldSkip, QStringList{"Optional one"});
    EXPECT_EQ(preview.availableBranches.size(), 1);
    // A bare array under would_create is ignored, because the tasks are looked for one object
    // deeper.
    EXPECT_TRUE(ProjectPreview::fromJson(json(R"({"would_create":[{"id":"t"}]})")).wouldCreate.isEmpty());
}

} // namespace ChecklistRecordsTestFile
