#include "base/LanguageManager.h"
#include "base/StringTable.h"
#include "home/HomeRowDelegate.h"

#include <QJsonObject>
#include <gtest/gtest.h>

#include <optional>

// The area chip of a project row on Home names the built-in area of the
// mirrored reminder lists in the interface language, as Settings does, and
// the user's own areas by the name the user gave them, in every language.
TEST(HomeAreaChip, TheRemindersAreaIsNamedInTheInterfaceLanguage)
{
    const struct
    {
        const char *language;
        const char *areaId;
        const char *area;
        const char *expected;
    } cases[] = {
        {"en", "reminders", "Reminders", "Reminders"},
        {"da", "reminders", "Reminders", "Påmindelser"},
        {"da", "work", "Work", "Work"},
        // A user's area that happens to be called so keeps the user's name.
        {"da", "chores", "Reminders", "Reminders"},
        {"da", "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.areaId);
        if (QLatin1String(c.language) == QLatin1String("en")) {
            LanguageManager::setActiveTable(StringTable());
        } else {
            const std::optional<StringTable> table = StringTable::forLanguage(QLatin1String(c.language));
            ASSERT_TRUE(table);
            LanguageManager::setActiveTable(*table);
        }
        // The project row as halvornd sends it.
        const std::optional<ProjectInfo> project = ProjectInfo::fromJson(QJsonObject{
            {"title", "Errands"}, {"area", c.area}, {"area_id", c.areaId}, {"file", "/tmp/Reminders/Errands.org"}});
        ASSERT_TRUE(project);
        EXPECT_EQ(HomeRowDelegate::areaChipText(*project), QString::fromUtf8(c.expected));
    }
    LanguageManager::setActiveTable(StringTable());
}
