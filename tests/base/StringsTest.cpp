/*
 * Checks the text tables behind the interface: the form of the English keys, the Danish table
 * against them, and how lookups, formats and the choice of language behave. Lookups through L read
 * one active table, which LanguageManager holds for the whole process, so the fixture puts it back
 * after a test switches it. Tests that store a language set up a temporary home and reset Defaults
 * before they write.
 */
#include "platform/Defaults.h"
#include "base/EnglishStrings.h"
#include "base/L.h"
#include "base/LanguageManager.h"
#include "support/TempHome.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Collects each percent sign with the character after it, in reading order, so two texts can be
// compared by the kind, number and order of their placeholders. "%d%%" gives {"%d", "%%"}; a
// percent sign before a space or at the end is left out.
QStringList placeholders(const QString &text)
{
    QStringList found;
    static const QRegularExpression re(QStringLiteral("%[^ ]"));
    for (const QRegularExpressionMatch &m : re.globalMatch(text))
        found.append(m.captured());
    return found;
}

// Restores English after each test, whatever table a test made active.
class Strings : public ::testing::Test
{
protected:
    // An empty table has no entries, so lookups fall back to English. GoogleTest calls this even
    // when an ASSERT ended the test early, so a failure does not leak Danish into the next test.
    void TearDown() override { LanguageManager::setActiveTable(StringTable()); }
};

} // namespace

TEST_F(Strings, EveryKeyHasAnEnglishText)
{
    const QStringList keys = EnglishStrings::keys();
    EXPECT_EQ(keys.size(), 1345);
    EXPECT_EQ(EnglishStrings::table().size(), 1345); // no key declared twice
    // Two or three parts joined by dots, each starting with a small letter: "menu.home" fits,
    // while "Debug", "Menu.home" and a key of four parts do not.
    static const QRegularExpression keyShape(QStringLiteral("^[a-z][A-Za-z0-9]*(\\.[a-z][A-Za-z0-9]*){1,2}$"));
    for (const QString &key : keys) {
        EXPECT_TRUE(keyShape.match(key).hasMatch()) << key.toStdString();
        EXPECT_FALSE(EnglishStrings::text(key).isEmpty()) << key.toStdString();
    }
}

TEST_F(Strings, DanishTableIsCompleteAndMatchesTheEnglishPlaceholders)
{
    QString error;
    const std::optional<StringTable> danish = StringTable::forLanguage(QStringLiteral("da"), &error);
    ASSERT_TRUE(danish.has_value()) << error.toStdString();
    for (const QString &key : danish->keys()) {
        ASSERT_TRUE(EnglishStrings::contains(key)) << "unknown key " << key.toStdString();
        // The order counts as well as the number, because arguments are filled in by position: a
        // translation with "%@ %d" for "%d %@" would put the text where the number belongs.
        EXPECT_EQ(placeholders(*danish->value(key)), placeholders(EnglishStrings::text(key)))
            << key.toStdString();
    }
    // The loop above walks the Danish keys and so says nothing about an English key the Danish
    // table lacks; this one goes the other way.
    for (const QString &key : EnglishStrings::keys())
        EXPECT_TRUE(danish->value(key).has_value()) << "no Danish text for " << key.toStdString();
}

// The state names a page shows side by side (badges, board columns, the
// action menu's state entries) are all Danish in Danish: none is left as
// its English keyword beside the translated ones.
TEST_F(Strings, DanishStateNamesAreAllTranslated)
{
    const std::optional<StringTable> danish = StringTable::forLanguage(QStringLiteral("da"));
    ASSERT_TRUE(danish.has_value());
    for (const char *key : {"state.next", "state.todo", "state.waiting", "state.someday", "state.done",
                            "state.cancelled", "state.project", "actionMenu.nextAction", "actionMenu.todo",
                            "actionMenu.somedayMaybe"}) {
        const QString name = QLatin1String(key);
        // A missing entry turns into a null string, which differs from the English text and
        // passes; the completeness test above is the one that reports missing entries.
        EXPECT_NE(danish->value(name).value_or(QString()), EnglishStrings::text(name)) << key;
    }
}

TEST_F(Strings, LookupFallsBackToEnglishWhereTheTableHasNoEntry)
{
    EXPECT_EQ(L::Menu::home(), QStringLiteral("Home"));
    // One entry is filed under a dotted key, as L::text and the named functions look it up, the
    // other under the English words themselves, as L::literal does.
    LanguageManager::setActiveTable(StringTable({{QStringLiteral("menu.home"), QStringLiteral("Hjem")},
                                                 {QStringLiteral("Debug"), QStringLiteral("Fejlsøgning")}}));
    EXPECT_EQ(L::Menu::home(), QStringLiteral("Hjem"));
    EXPECT_EQ(L::Menu::inbox(), QStringLiteral("Inbox"));
    EXPECT_EQ(L::text(QStringLiteral("no.suchKey")), QStringLiteral("no.suchKey"));
    EXPECT_EQ(L::literal(QStringLiteral("Debug")), QStringLiteral("Fejlsøgning"));
    EXPECT_EQ(L::literal(QStringLiteral("Universal Window")), QStringLiteral("Universal Window"));
}

TEST_F(Strings, FormatsFillTheirArgumentsInOrder)
{
    EXPECT_EQ(L::Focus::progressCount(3, 7), QStringLiteral("[3/7]"));
    EXPECT_EQ(L::Delegates::projectsAndUnread(2, 15), QStringLiteral("Projects: 2 • Unread: 15"));
    EXPECT_EQ(L::tasksOfTotal(5, 12), QStringLiteral("5 of 12 tasks"));
    EXPECT_EQ(L::Settings::migrateWarning(QStringLiteral("old"), QStringLiteral("new")),
              QStringLiteral("This will update all tasks and org files that have 'old' as their area to use "
                             "'new' instead. This cannot be undone."));
    EXPECT_EQ(L::Capture::whatDoneLooksLike(), QStringLiteral("What does \"done\" look like? (optional)"));

    // Edge cases of L::fill: "%%" becomes one percent sign, a single argument serves both "%@"
    // places, and with no arguments the format comes back untouched. A final "%" and an unknown
    // "%x" stay even when an argument is at hand.
    const struct
    {
        QString format;
        QVariantList arguments;
        QString result;
    } cases[] = {
        {QStringLiteral("%d%%"), {50}, QStringLiteral("50%")},
        {QStringLiteral("%@ and %@"), {QStringLiteral("one")}, QStringLiteral("one and one")},
        {QStringLiteral("%d, %@"), {-3, QStringLiteral("t")}, QStringLiteral("-3, t")},
        {QStringLiteral("no args %@"), {}, QStringLiteral("no args %@")},
        {QStringLiteral("trailing %"), {1}, QStringLiteral("trailing %")},
        {QStringLiteral("%x stays"), {1}, QStringLiteral("%x stays")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(L::fill(c.format, c.arguments), c.result) << c.format.toStdString();
}

TEST_F(Strings, OneArgumentFillsBothPlacesOfThePermissionMessage)
{
    const QString english = L::Permissions::permissionAccessMessage(QStringLiteral("Calendar"));
    EXPECT_EQ(english, QStringLiteral("To grant Calendar access:\n\n1. Open Settings: the folder Tarsel reads for "
                                      "calendars, reminders and contacts, or Tarsel's Integrations settings\n"
                                      "2. Make sure the folder exists and your user can read and write it\n"
                                      "3. Return to this window and click Refresh States to see the new Calendar "
                                      "state\n\nWould you like to open Settings now?"));

    LanguageManager::setActiveTable(*StringTable::forLanguage(QStringLiteral("da")));
    const QString danish = L::Permissions::permissionAccessMessage(QStringLiteral("Kalender"));
    // The count is case-sensitive, so a small-letter "kalender" in the surrounding Danish is not
    // taken for a filled place. Two hits and no "%@" left mean the single argument reached both.
    EXPECT_EQ(danish.count(QStringLiteral("Kalender")), 2) << danish.toStdString();
    EXPECT_FALSE(danish.contains(QStringLiteral("%@")));
}

TEST_F(Strings, LanguageIsChosenAtLaunchFromTheStoredChoice)
{
    TempHome home;
    const struct
    {
        QVariant stored;
        QString code;
    } cases[] = {
        {QStringLiteral("da"), QStringLiteral("da")},
        {QStringLiteral("en"), QStringLiteral("en")},
        {QStringLiteral("de"), QStringLiteral("en")}, // no table: English
        {42, QStringLiteral("en")},                    // not a text: no choice
    };
    // The value goes through Defaults, so the 42 case also covers how a stored number reads as
    // text. The locale is fixed at en_US to keep the outcome independent of the machine.
    for (const auto &c : cases) {
        Defaults::resetForTesting();
        Defaults::standard().setValue(LanguageManager::languageKey, c.stored);
        EXPECT_EQ(LanguageManager::effectiveCode(Defaults::standard().string(LanguageManager::languageKey),
                                                 QLocale(QStringLiteral("en_US"))),
                  c.code);
    }

    Defaults::resetForTesting();
    Defaults::standard().setValue(LanguageManager::languageKey, QStringLiteral("da"));
    // applyAtLaunch reads the stored choice, returns its code and makes the matching table active,
    // so from here the L functions answer in Danish without a table being set by hand.
    EXPECT_EQ(LanguageManager::applyAtLaunch(), QStringLiteral("da"));
    EXPECT_EQ(L::Nav::settings(), QStringLiteral("Indstillinger"));
    EXPECT_EQ(L::Focus::projectsAndTasks(2, 5), QStringLiteral("2 projekter · 5 opgaver"));

    Defaults::standard().setValue(LanguageManager::languageKey, QStringLiteral("en"));
    EXPECT_EQ(LanguageManager::applyAtLaunch(), QStringLiteral("en"));
    EXPECT_EQ(L::Nav::settings(), QStringLiteral("Settings"));
}

TEST_F(Strings, SystemChoiceFollowsTheSystemLanguage)
{
    const std::optional<QString> choices[] = {std::nullopt, QStringLiteral("system"), QString()};
    for (const std::optional<QString> &choice : choices) {
        EXPECT_EQ(LanguageManager::effectiveCode(choice, QLocale(QStringLiteral("da_DK"))), QStringLiteral("da"));
        EXPECT_EQ(LanguageManager::effectiveCode(choice, QLocale(QStringLiteral("en_GB"))), QStringLiteral("en"));
    }
    // An explicit choice wins over the system.
    EXPECT_EQ(LanguageManager::effectiveCode(QStringLiteral("en"), QLocale(QStringLiteral("da_DK"))),
              QStringLiteral("en"));
}

TEST_F(Strings, LanguageFromRawValues)
{
    using Language = LanguageManager::Language;
    EXPECT_EQ(LanguageManager::allCases(), (QList<Language>{Language::System, Language::English, Language::Danish}));
    EXPECT_EQ(LanguageManager::languageFromRawValue(QStringLiteral("da")), Language::Danish);
    EXPECT_EQ(LanguageManager::languageFromRawValue(QStringLiteral("en")), Language::English);
    EXPECT_EQ(LanguageManager::languageFromRawValue(QStringLiteral("system")), Language::System);
    EXPECT_FALSE(LanguageManager::languageFromRawValue(QStringLiteral("de")).has_value());
    // Raw values match exactly: capitals make it an unknown language, which gives no value rather
    // than a default.
    EXPECT_FALSE(LanguageManager::languageFromRawValue(QStringLiteral("DA")).has_value());
    for (Language language : LanguageManager::allCases())
        EXPECT_EQ(LanguageManager::languageFromRawValue(LanguageManager::rawValue(language)), language);
}

TEST_F(Strings, ChangingTheLanguageIsStoredAndNeedsARestart)
{
    TempHome home;
    Defaults::resetForTesting();
    Defaults::standard().setValue(LanguageManager::languageKey, QStringLiteral("en"));
    LanguageManager manager;
    EXPECT_EQ(manager.currentLanguage(), LanguageManager::Language::English);
    EXPECT_FALSE(manager.restartRequired());

    manager.setCurrentLanguage(LanguageManager::Language::Danish);
    EXPECT_TRUE(manager.restartRequired());
    EXPECT_EQ(Defaults::standard().string(LanguageManager::languageKey), QStringLiteral("da"));

    manager.setCurrentLanguage(LanguageManager::Language::English); // back to the launch language
    // The need for a restart is the difference between the present and the launch language, not a
    // mark that something was changed once, so going back clears it.
    EXPECT_FALSE(manager.restartRequired());
}
