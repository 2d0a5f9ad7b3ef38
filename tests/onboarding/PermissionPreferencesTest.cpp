/*
 * Checks the memory of permission prompts: the names of the states, the rule that decides whether
 * a prompt may be shown again, and the JSON record stored for a permission identifier. The rule is
 * tested on plain records with a fixed time passed in, so it needs no store. The other tests write
 * through the shared store and look into the defaults behind it to see what was really kept. Store
 * and defaults are shared by the whole process, so the fixture resets the defaults before and
 * after each of its tests.
 */
#include "onboarding/PermissionPreferencesStore.h"
#include "onboarding/PermissionState.h"
#include "platform/Defaults.h"
#include "support/TempHome.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace PermissionPreferencesTest {

// The temporary home is a member, so it is in place before SetUp runs and is still there during
// TearDown; both resets therefore happen inside it.
class PromptMemory : public ::testing::Test
{
protected:
    void SetUp() override { Defaults::resetForTesting(); }
    void TearDown() override { Defaults::resetForTesting(); }

    Defaults &defaults() { return Defaults::standard(); }
    PermissionPreferencesStore &store() { return PermissionPreferencesStore::shared(); }
    // Reads the raw text under the identifier's key without loadPreference, so that a test sees
    // the saved fields themselves. A missing entry or text that is no JSON object gives an empty
    // object.
    QJsonObject stored(const QString &id)
    {
        return QJsonDocument::fromJson(defaults().string(PermissionPreferencesStore::key(id)).value_or(QString()).toUtf8())
            .object();
    }

    TempHome home;
};

TEST(PermissionStateNames, RawValuesRoundTripExactly)
{
    const std::pair<PermissionState, const char *> names[] = {
        {PermissionState::NotDetermined, "notDetermined"},
        {PermissionState::Denied, "denied"},
        {PermissionState::Authorized, "authorized"},
        {PermissionState::Restricted, "restricted"},
    };
    for (const auto &[state, name] : names) {
        EXPECT_EQ(PermissionStates::rawValue(state), QLatin1String(name));
        EXPECT_EQ(PermissionStates::fromRawValue(QLatin1String(name)), state);
    }
    // Matching is case-sensitive, and an unknown or empty name gives no state instead of falling
    // back to one.
    EXPECT_FALSE(PermissionStates::fromRawValue(QStringLiteral("Authorized")).has_value());
    EXPECT_FALSE(PermissionStates::fromRawValue(QString()).has_value());
}

// The rule that decides whether Tarsel may ask again, over the cases that
// bound it: the seven-day wait counted in whole calendar days, the three
// requests, the decline, and a clock set back.
TEST(PromptRule, TableOfCases)
{
    // addDays keeps the local clock time, so seven days back is the same time of day even if the
    // clocks changed in between.
    const QDateTime now(QDate(2026, 3, 20), QTime(14, 30), Qt::LocalTime);
    struct Case
    {
        const char *name;
        int count;
        std::optional<QDateTime> last;
        bool skipped;
        bool expected;
    };
    // Seven days back is 13 March 14:30 and allowed. An hour later, 15:30, is still seven dates
    // away but only six full days, so it is refused. The future date is refused at count 0, which
    // shows that the date matters before any request is counted.
    const Case cases[] = {
        {"fresh record", 0, std::nullopt, false, true},
        {"two requests, no date", 2, std::nullopt, false, true},
        {"count 2, same clock time 7 days ago", 2, now.addDays(-7), false, true},
        {"count 2, 6 days 23 hours ago", 2, now.addDays(-7).addSecs(3600), false, false},
        {"count 2, 30 days ago", 2, now.addDays(-30), false, true},
        {"count 1, asked a minute ago", 1, now.addSecs(-60), false, false},
        {"count 3, long ago", 3, now.addDays(-400), false, false},
        {"count 3, no date", 3, std::nullopt, false, false},
        {"date in the future (clock set back)", 0, now.addDays(2), false, false},
        {"declined, count 0, no date", 0, std::nullopt, true, false},
        {"declined long ago", 0, now.addDays(-400), true, false},
    };
    for (const Case &c : cases) {
        PermissionUserPreference preference = PermissionUserPreference::fresh(QStringLiteral("calendar"));
        preference.promptCount = c.count;
        preference.lastPromptDate = c.last;
        preference.userSkipped = c.skipped;
        EXPECT_EQ(preference.shouldPrompt(now), c.expected) << c.name;
    }
}

TEST_F(PromptMemory, AFreshIdentifierReadsAsTheFreshRecord)
{
    const PermissionUserPreference preference = store().loadPreference(QStringLiteral("calendar"));
    EXPECT_EQ(preference, PermissionUserPreference::fresh(QStringLiteral("calendar")));
    EXPECT_EQ(preference.permissionId, QStringLiteral("calendar"));
    EXPECT_TRUE(preference.shouldPrompt());
    // Loading leaves no entry behind, so a permission that was only looked up stays
    // indistinguishable from one never touched.
    EXPECT_FALSE(defaults().contains(PermissionPreferencesStore::key(QStringLiteral("calendar"))));
}

TEST_F(PromptMemory, RequestsCountAndDeclinesOnlyDate)
{
    // The second of slack absorbs rounding, since the date is stored as a number of seconds in a
    // double.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    store().recordSkip(QStringLiteral("contacts"));
    PermissionUserPreference skipped = store().loadPreference(QStringLiteral("contacts"));
    EXPECT_TRUE(skipped.userSkipped);
    EXPECT_FALSE(skipped.hasBeenPrompted);
    // A decline uses up none of the three requests, although its date is recorded all the same.
    EXPECT_EQ(skipped.promptCount, 0);
    ASSERT_TRUE(skipped.lastPromptDate.has_value());
    EXPECT_GE(*skipped.lastPromptDate, before);

    store().recordPrompt(QStringLiteral("contacts"));
    store().recordPrompt(QStringLiteral("contacts"));
    const PermissionUserPreference prompted = store().loadPreference(QStringLiteral("contacts"));
    EXPECT_TRUE(prompted.hasBeenPrompted);
    // Later requests do not lift a decline; it stays until clearSkip below removes it.
    EXPECT_TRUE(prompted.userSkipped);
    EXPECT_EQ(prompted.promptCount, 2);

    store().clearSkip(QStringLiteral("contacts"));
    const PermissionUserPreference cleared = store().loadPreference(QStringLiteral("contacts"));
    EXPECT_FALSE(cleared.userSkipped);
    EXPECT_EQ(cleared.promptCount, 2);
    // The date outlives clearSkip. With the decline gone and the count at 2, it is the date alone
    // that makes shouldPrompt refuse.
    EXPECT_EQ(cleared.lastPromptDate, prompted.lastPromptDate);
    // Asked a moment ago: not again for a week.
    EXPECT_FALSE(cleared.shouldPrompt());
}

TEST_F(PromptMemory, StoredFormKeepsDatesFromTheReferenceDateAndOmitsAMissingOne)
{
    PermissionUserPreference dated = PermissionUserPreference::fresh(QStringLiteral("reminders"));
    // Dates are stored as seconds since the start of 2001 in UTC, so 00:00:10.500 on that day must
    // become 10.5. The half second shows that milliseconds survive.
    dated.lastPromptDate = QDateTime(QDate(2001, 1, 1), QTime(0, 0, 10, 500), Qt::UTC);
    dated.promptCount = 1;
    store().savePreference(dated);
    const QJsonObject object = stored(QStringLiteral("reminders"));
    EXPECT_DOUBLE_EQ(object.value(QStringLiteral("lastPromptDate")).toDouble(), 10.5);
    EXPECT_EQ(object.value(QStringLiteral("promptCount")).toInt(), 1);
    EXPECT_EQ(store().loadPreference(QStringLiteral("reminders")), dated);

    store().savePreference(PermissionUserPreference::fresh(QStringLiteral("accessibility")));
    EXPECT_FALSE(stored(QStringLiteral("accessibility")).contains(QStringLiteral("lastPromptDate")));
    EXPECT_FALSE(store().loadPreference(QStringLiteral("accessibility")).lastPromptDate.has_value());
    // QJsonObject returns its keys sorted, hence the alphabetical list. A missing date is left out
    // altogether, not written as null.
    EXPECT_EQ(stored(QStringLiteral("accessibility")).keys(),
              (QStringList{"hasBeenPrompted", "permissionId", "promptCount", "userSkipped"}));
}

TEST_F(PromptMemory, BrokenEntriesReadAsFreshAndStayUntilTheNextSave)
{
    const QString key = PermissionPreferencesStore::key(QStringLiteral("calendar"));
    // One bad or missing field discards the whole record: the second entry lacks only promptCount,
    // yet its userSkipped is not carried over. The last two entries are not strings at all.
    const QVariant entries[] = {
        QStringLiteral("{not json"),
        QStringLiteral(R"({"permissionId":"calendar","hasBeenPrompted":true,"userSkipped":true})"),
        QStringLiteral(R"({"permissionId":"calendar","hasBeenPrompted":"yes","userSkipped":true,"promptCount":1})"),
        QStringLiteral(R"({"permissionId":"calendar","hasBeenPrompted":true,"userSkipped":true,"promptCount":1,"lastPromptDate":"today"})"),
        QStringLiteral("[]"),
        QVariant(42),
        QVariantMap{{QStringLiteral("permissionId"), QStringLiteral("calendar")}},
    };
    for (const QVariant &entry : entries) {
        defaults().setValue(key, entry);
        EXPECT_EQ(store().loadPreference(QStringLiteral("calendar")),
                  PermissionUserPreference::fresh(QStringLiteral("calendar")))
            << entry.toString().toStdString();
        EXPECT_EQ(defaults().value(key), entry);
    }
    // The unusable map left by the last round counts as a fresh record, so this request takes the
    // count from 0 to 1.
    store().recordPrompt(QStringLiteral("calendar"));
    EXPECT_EQ(store().loadPreference(QStringLiteral("calendar")).promptCount, 1);
}

TEST_F(PromptMemory, ARecordIsSavedUnderItsOwnIdentifier)
{
    PermissionUserPreference preference = store().loadPreference(QStringLiteral("calendar"));
    // The key is taken from the record's permissionId when it is saved, not from the identifier it
    // was loaded under.
    preference.permissionId = QStringLiteral("contacts");
    preference.promptCount = 2;
    store().savePreference(preference);
    EXPECT_FALSE(defaults().contains(PermissionPreferencesStore::key(QStringLiteral("calendar"))));
    EXPECT_EQ(store().loadPreference(QStringLiteral("contacts")).promptCount, 2);
}

TEST_F(PromptMemory, ResetAllRemovesOnlyThePrefixedEntries)
{
    store().recordSkip(QStringLiteral("calendar"));
    store().recordPrompt(QStringLiteral("contacts"));
    // This key and the next lie just outside the prefix: one ends where a separator would follow,
    // the other goes on with X. A prefix test without the separator would delete both.
    defaults().setValue(QStringLiteral("tarsel.permissions.preferences"), QStringLiteral("keep"));
    defaults().setValue(QStringLiteral("tarsel.permissions.preferencesX"), QStringLiteral("keep"));
    defaults().setValue(QStringLiteral("gtdDirectory"), QStringLiteral("~/Documents/GTD"));
    store().resetAll();
    EXPECT_FALSE(defaults().contains(PermissionPreferencesStore::key(QStringLiteral("calendar"))));
    EXPECT_FALSE(defaults().contains(PermissionPreferencesStore::key(QStringLiteral("contacts"))));
    EXPECT_EQ(defaults().string(QStringLiteral("tarsel.permissions.preferences")), QStringLiteral("keep"));
    EXPECT_EQ(defaults().string(QStringLiteral("tarsel.permissions.preferencesX")), QStringLiteral("keep"));
    EXPECT_EQ(defaults().string(QStringLiteral("gtdDirectory")), QStringLiteral("~/Documents/GTD"));
    // And the reset survives a restart.
    Defaults::resetForTesting();
    EXPECT_TRUE(store().loadPreference(QStringLiteral("calendar")).shouldPrompt());
}

} // namespace PermissionPreferencesTest
