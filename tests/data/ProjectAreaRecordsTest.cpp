/*
 * Checks how a project record is worked out from a JSON row and the property drawer inside it, and
 * how an area record is read from a config entry. Most cases turn a literal into a ProjectItem
 * through one helper and compare its fields, at times also the row data made from it. The
 * recurring question is precedence: whether the row or the drawer wins, and whether an empty,
 * mistyped or unusable value counts as missing.
 */
#include "JsonText.h"
#include "support/QtPrinters.h"
#include "data/AreaInfo.h"
#include "data/ProjectItem.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {

ProjectItem project(const char *json)
{
    return ProjectItem::fromJson(jsonObject(QByteArray(json)));
}

TEST(ProjectItem, RowWithoutTaskIdGetsAFreshIdentityEachTimeAndDefaults)
{
    // The same row is parsed twice on purpose. With no "task_id" to go by, each result gets its
    // own id, so two rows with equal contents remain different projects.
    const ProjectItem a = project(R"({"title":"Plan","line":"7"})");
    const ProjectItem b = project(R"({"title":"Plan","line":"7"})");
    EXPECT_NE(a.id, b.id);
    EXPECT_TRUE(a.taskId.isEmpty());
    EXPECT_EQ(a.line, 1); // a line sent as text counts as missing
    EXPECT_EQ(a.taskCount, 0);
    EXPECT_FALSE(a.health.has_value());
    EXPECT_FALSE(a.horizon.has_value());
    EXPECT_TRUE(a.properties.isEmpty());
    EXPECT_EQ(a.rowData().completedCount, 0);
}

TEST(ProjectItem, ProgressCookiesGiveTheTotalAndLeaveTheTitle)
{
    struct Case {
        const char *raw;
        const char *title;
        qint64 total;
    };
    // The first cookie gives the total and all of them leave the title: "A [1/2] B [3/4]" becomes
    // "A B" with 2. A total too large for 64 bits, or written in non-ASCII digits, still has its
    // cookie removed but counts as 0. Blanks are only taken along with a cookie, so a title
    // without one is not trimmed.
    const Case cases[] = {
        {"Launch site [3/7]", "Launch site", 7},
        {"A [1/2] B [3/4]", "A B", 2},
        {"[0/0]", "", 0},
        {"Half [50%]", "Half [50%]", 0},
        {"Huge [1/99999999999999999999]", "Huge", 0},
        {"Arabic [1/\u0663]", "Arabic", 0},
        {"  Kept blanks  ", "  Kept blanks  ", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.raw);
        // Built as an object rather than as JSON text, so the raw title needs no escaping.
        QJsonObject row{{"task_id", "p1"}, {"title", QString::fromUtf8(c.raw)}};
        const ProjectItem p = ProjectItem::fromJson(row);
        EXPECT_EQ(p.title, QString::fromUtf8(c.title));
        EXPECT_EQ(p.taskCount, c.total);
        EXPECT_EQ(p.rowData().taskCount, c.total);
    }
}

TEST(ProjectItem, HalvorndsTaskCountWinsOverTheCookie)
{
    struct Case {
        const char *row;
        qint64 total;
    };
    // A numeric "task_count" beats the cookie even when it is 0. Sent as text it counts as
    // missing, and the 3 from "[1/3]" is used.
    const Case cases[] = {
        {R"({"title":"Launch site","task_count":4,"next_count":2})", 4},
        {R"({"title":"Launch site [1/3]","task_count":2})", 2},
        {R"({"title":"Launch site [1/3]","task_count":0})", 0},
        {R"({"title":"Launch site [1/3]"})", 3},
        {R"({"title":"Launch site [1/3]","task_count":"5"})", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        const ProjectItem p = project(c.row);
        EXPECT_EQ(p.taskCount, c.total);
        EXPECT_EQ(p.rowData().taskCount, c.total);
    }
}

TEST(ProjectItem, PropertyDrawerFlagsHorizonAndArea)
{
    struct Case {
        const char *row;
        bool focus;
        std::optional<qint64> horizon;
        const char *area;
        const char *areaId;
    };
    // HORIZON must be a text holding a whole number: "+3" gives 3, while " 3", the JSON number 3
    // and an overflowing value give nothing. For the area, an "area_id" of ".." or "" gives way to
    // a non-empty AREA text, whose lower-case form becomes the id, so "Work" yields "work". A
    // usable id such as "home" keeps the row's own values. If AREA is empty or not text, ".."
    // stays as it is.
    const Case cases[] = {
        {R"({"properties":{"FOCUS":"T","HORIZON":"3"}})", true, 3, "", ""},
        {R"({"properties":{"FOCUS":"true","HORIZON":"+3"}})", false, 3, "", ""},
        {R"({"properties":{"FOCUS":"yes","HORIZON":" 3"}})", false, std::nullopt, "", ""},
        {R"({"properties":{"FOCUS":true,"HORIZON":""}})", false, std::nullopt, "", ""},
        {R"({"properties":{"HORIZON":3}})", false, std::nullopt, "", ""},
        {R"({"properties":{"HORIZON":"99999999999999999999"}})", false, std::nullopt, "", ""},
        {R"({"area":"x","area_id":"..","properties":{"AREA":"Work"}})", false, std::nullopt, "Work", "work"},
        {R"({"area_id":"","properties":{"AREA":"Home"}})", false, std::nullopt, "Home", "home"},
        {R"({"area":"Home","area_id":"home","properties":{"AREA":"Work"}})", false, std::nullopt, "Home", "home"},
        {R"({"area_id":"..","properties":{"AREA":""}})", false, std::nullopt, "", ".."},
        {R"({"area_id":"..","properties":{"AREA":7}})", false, std::nullopt, "", ".."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        const ProjectItem p = project(c.row);
        EXPECT_EQ(p.isFocus, c.focus);
        EXPECT_EQ(p.horizon, c.horizon);
        EXPECT_EQ(p.area, QString::fromUtf8(c.area));
        EXPECT_EQ(p.areaId, QString::fromUtf8(c.areaId));
    }
    // EVERGREEN is a flag like FOCUS: "t" sets it, "1" does not.
    EXPECT_TRUE(project(R"({"properties":{"EVERGREEN":"t"}})").isEvergreen);
    EXPECT_FALSE(project(R"({"properties":{"EVERGREEN":"1"}})").isEvergreen);
}

TEST(ProjectItem, PropertiesKeepTextAndNumbersAsDigits)
{
    // Drawer values that are not text are converted, and a whole number gets no decimal part: 42
    // becomes "42".
    const ProjectItem p = project(R"({"properties":{"A":"x","N":42,"F":1.5,"B":true}})");
    EXPECT_EQ(p.properties.value("A"), "x");
    EXPECT_EQ(p.properties.value("N"), "42");
    EXPECT_EQ(p.properties.value("F"), "1.5");
    EXPECT_EQ(p.properties.value("B"), "true");
}

TEST(ProjectItem, DescriptionAndLinksFallBackToTheDrawer)
{
    // DESCRIPTION comes before OUTCOME. The drawer is asked only when the row lacks the key
    // altogether; an empty text in the row is an answer and stays empty. TaskItem differs here, as
    // its empty "links" does fall back.
    EXPECT_EQ(project(R"({"properties":{"DESCRIPTION":"d","OUTCOME":"o"}})").description, "d");
    EXPECT_EQ(project(R"({"properties":{"OUTCOME":"o"}})").description, "o");
    EXPECT_EQ(project(R"({"description":"","properties":{"DESCRIPTION":"d"}})").description, "");
    EXPECT_EQ(project(R"({"description":"row","properties":{"DESCRIPTION":"d"}})").description, "row");
    EXPECT_EQ(project(R"({"properties":{"LINKS":"[[a]]"}})").links, "[[a]]");
    EXPECT_EQ(project(R"({"links":"","properties":{"LINKS":"[[a]]"}})").links, "");
}

TEST(ProjectItem, DatesOnlyInTheInternetFormAndHealthCaseSensitive)
{
    // A date without a time, or without "T" and a zone, is dropped rather than guessed at.
    EXPECT_FALSE(project(R"({"deadline":"2025-03-01"})").deadline.has_value());
    EXPECT_FALSE(project(R"({"deadline":"2025-03-01 09:00"})").deadline.has_value());
    EXPECT_EQ(project(R"({"deadline":"2025-03-01T09:00:00Z"})").deadline,
              QDateTime(QDate(2025, 3, 1), QTime(9, 0), Qt::UTC));
    // 09:00 at +01:00 is 08:00 UTC.
    EXPECT_EQ(project(R"({"scheduled":"2025-03-01T09:00:00+01:00"})").scheduled,
              QDateTime(QDate(2025, 3, 1), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(project(R"({"health":"stuck"})").health, ProjectHealth::stuck);
    // Health names must match exactly: a capital letter or an unknown word leaves the field empty.
    EXPECT_FALSE(project(R"({"health":"Healthy"})").health.has_value());
    EXPECT_FALSE(project(R"({"health":"overdue"})").health.has_value());
    EXPECT_EQ(project(R"({"next_count":2,"waiting_count":3})").waitingCount, 3);
    EXPECT_EQ(project(R"({"next_count":"2"})").nextCount, 0);
}

TEST(ProjectItem, EqualAndHashedByIdAlone)
{
    // Title and line differ while the id is the same, so equality and hash may depend on the id
    // alone.
    const ProjectItem a = project(R"({"task_id":"p1","title":"One"})");
    ProjectItem b = project(R"({"task_id":"p1","title":"Two","line":9})");
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(QSet<ProjectItem>({a, b}).size(), 1);
    const GTDProjectRowDataProtocol row = project(R"({"task_id":"p1","area":"","line":4})").rowData();
    EXPECT_EQ(row.areaName, QString());
    EXPECT_EQ(row.line, 4);
}

TEST(AreaInfo, ConfigEntryMembersWithTheirDefaults)
{
    const AreaInfo empty = AreaInfo::fromConfigEntry(QJsonObject{});
    EXPECT_EQ(empty.id, "");
    EXPECT_EQ(empty.name, "");
    EXPECT_EQ(empty.icon, QString::fromUtf8("📁"));
    EXPECT_EQ(empty.color, "#888888");
    EXPECT_EQ(empty.sortOrder, 999);
    EXPECT_FALSE(empty.isFocus);

    const AreaInfo wrongTypes = AreaInfo::fromConfigEntry(jsonObject(
        R"({"id":"work","name":7,"sort_order":"3","focus":"true","calendars":["A",2],"icon":null})"));
    // The number 7 is no name, so the id takes its place.
    EXPECT_EQ(wrongTypes.name, "work");
    EXPECT_EQ(wrongTypes.sortOrder, 999);
    EXPECT_FALSE(wrongTypes.isFocus);
    // One element that is not text discards the whole list; "A" is not kept on its own.
    EXPECT_TRUE(wrongTypes.calendars.isEmpty());
    EXPECT_EQ(wrongTypes.icon, QString::fromUtf8("📁"));

    const AreaInfo full = AreaInfo::fromConfigEntry(jsonObject(
        R"({"id":"home","name":"Home","description":"d","icon":"🏠","color":"#112233","sort_order":2,"focus":true,"calendars":["Family"]})"));
    EXPECT_EQ(full.name, "Home");
    EXPECT_EQ(full.icon, QString::fromUtf8("🏠"));
    EXPECT_EQ(full.sortOrder, 2);
    EXPECT_TRUE(full.isFocus);
    EXPECT_EQ(full.calendars, QStringList{"Family"});
    EXPECT_EQ(full.emailUnreadCount, 0);

    // Only one count differs between the copies, and it does not come from the config entry.
    AreaInfo counted = full;
    counted.emailUnreadCount = 3;
    EXPECT_NE(counted, full); // every member takes part in equality
}

} // namespace
