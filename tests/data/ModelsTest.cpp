/*
 * Feeds small JSON rows to the fromJson factories of the task, project, area, metrics, reference
 * and option records, and checks which key wins, which fallback follows and which default remains.
 * Table-driven tests loop over a local Case array and put the input text in a SCOPED_TRACE, so a
 * failure names its row. Some tests go one step further and compare the row data, ordering or
 * hashing derived from a parsed record. Two helpers serve them: one builds UTC moments to compare
 * against, the other recognises a freshly made identifier, whose exact value cannot be predicted.
 */
#include "JsonText.h"
#include "support/QtPrinters.h"
#include "TimeZoneScope.h"
#include "data/AreaOption.h"
#include "data/GTDAreaModel.h"
#include "data/GTDMetricsSummary.h"
#include "data/GTDProjectModel.h"
#include "data/GTDReferenceModel.h"
#include "data/GTDTaskModel.h"
#include "data/ProjectOption.h"
#include "data/TaskItem.h"

#include <QSet>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

// The time parts default to zero, so utc(2024, 3, 5) is midnight UTC. Milliseconds are zero too,
// which matters because QDateTime equality compares instants down to the millisecond.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// Parsing alone is too lenient, since QUuid also reads braced and lower-case forms. The comparison
// with toUpper() rejects lower-case hex digits, and the length of 36 (32 digits and 4 hyphens)
// rejects the 38 characters of the braced form.
bool isCanonicalUuid(const QString &text)
{
    return !QUuid::fromString(text).isNull() && text == text.toUpper() && text.size() == 36;
}

TEST(GTDTaskModel, OnlyTaskIdGivesDefaults)
{
    // The row has no "id", so the one key it has must fill both id and taskId.
    const GTDTaskModel t = GTDTaskModel::fromJson(jsonObject(R"({"task_id":"abc"})"));
    EXPECT_EQ(t.id, QStringLiteral("abc"));
    EXPECT_EQ(t.taskId, QStringLiteral("abc"));
    EXPECT_EQ(t.state, QStringLiteral("TODO"));
    EXPECT_EQ(t.line, 1);
    EXPECT_TRUE(t.tags.isEmpty());
    // One expectation covers four optionals: it fails as soon as one of them holds a value.
    EXPECT_FALSE(t.scheduled || t.deadline || t.createdAt || t.completedAt);
    EXPECT_FALSE(t.isFocus);
    EXPECT_FALSE(t.isRecurring);
    EXPECT_FALSE(t.areaName || t.projectName || t.effort || t.links);
}

TEST(GTDTaskModel, IdentifierFallbacks)
{
    struct Case {
        const char *json;
        const char *id;     // nullptr: a fresh UUID
        const char *taskId;
    };
    // Each identifier prefers its own key and borrows the other when its own is missing or not
    // text. With neither, only id is generated; taskId stays empty.
    const Case cases[] = {
        {R"({"id":"i","task_id":"t"})", "i", "t"},
        {R"({"id":"i"})", "i", "i"},
        {R"({"task_id":"t"})", "t", "t"},
        {R"({"id":5,"task_id":"t"})", "t", "t"}, // a number is no id
        {R"({})", nullptr, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const GTDTaskModel t = GTDTaskModel::fromJson(jsonObject(c.json));
        // A generated id differs on each run, so only its form can be checked here.
        if (c.id) {
            EXPECT_EQ(t.id, QLatin1String(c.id));
        } else {
            EXPECT_TRUE(isCanonicalUuid(t.id)) << t.id.toStdString();
        }
        EXPECT_EQ(t.taskId, QLatin1String(c.taskId));
    }
    // Two rows without ids never compare equal.
    EXPECT_FALSE(GTDTaskModel::fromJson({}) == GTDTaskModel::fromJson({}));
}

TEST(GTDTaskModel, FocusAreaLinksEffortAndRecurrenceFallbacks)
{
    // The optionals tell "absent" from "present but empty": {} in the table stands for no value at
    // all, not for an empty text.
    struct Case {
        const char *json;
        bool focus;
        const char *areaId;
        std::optional<QString> links;
        std::optional<QString> effort;
        bool recurring;
    };
    // Focus is on when "focus" is exactly "t" or "is_focus" is the JSON value true; "T" and the
    // text "true" do not count. For the rest, a key in the row beats the matching property:
    // "links":"x" wins over LINKS "y", and an explicit "recurring":false wins over a RECUR
    // property that would otherwise turn the flag on. The effort property is found as both
    // "Effort" and "EFFORT".
    const Case cases[] = {
        {R"({"focus":"t","is_focus":false})", true, "", {}, {}, false},
        {R"({"focus":"","is_focus":true})", true, "", {}, {}, false},
        {R"({"focus":"T","is_focus":false})", false, "", {}, {}, false},
        {R"({"is_focus":"true"})", false, "", {}, {}, false},
        {R"({"area":"home"})", false, "home", {}, {}, false},
        {R"({"area_id":"work","area":"home"})", false, "work", {}, {}, false},
        {R"({"properties":{"LINKS":"a b","Effort":"1:30"}})", false, "", QStringLiteral("a b"), QStringLiteral("1:30"), false},
        {R"({"links":"x","properties":{"LINKS":"y","EFFORT":"0:15"}})", false, "", QStringLiteral("x"), QStringLiteral("0:15"), false},
        {R"({"properties":{"RECUR":"+1w"}})", false, "", {}, {}, true},
        {R"({"recurring":false,"properties":{"RECUR":"+1w"}})", false, "", {}, {}, false},
        {R"({"recurring":true})", false, "", {}, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const GTDTaskModel t = GTDTaskModel::fromJson(jsonObject(c.json));
        EXPECT_EQ(t.isFocus, c.focus);
        EXPECT_EQ(t.areaId, QLatin1String(c.areaId));
        EXPECT_EQ(t.links, c.links);
        EXPECT_EQ(t.effort, c.effort);
        EXPECT_EQ(t.isRecurring, c.recurring);
    }
}

TEST(GTDTaskModel, DatesIsoFirstThenOrg)
{
    // The zone must be set before parsing, because an org timestamp names no zone and is read as
    // local time. Copenhagen is one hour ahead of UTC in early March, so 14:30 there is 13:30 UTC.
    TimeZoneScope zone("Europe/Copenhagen");
    const GTDTaskModel t = GTDTaskModel::fromJson(jsonObject(R"({
        "scheduled": "<2024-03-05 Tue 14:30>",
        "deadline": "2024-03-05T10:00:00Z",
        "created_at": "<2024-03-05 Tue>",
        "closed": "2024-03-06T08:00:00Z"})"));
    // A fatal check: dereferencing an empty optional is undefined, so the test has to stop here if
    // one of these is missing.
    ASSERT_TRUE(t.scheduled && t.deadline && t.completedAt);
    EXPECT_EQ(t.scheduled->toUTC(), utc(2024, 3, 5, 13, 30)); // local 14:30
    EXPECT_EQ(t.deadline->toUTC(), utc(2024, 3, 5, 10, 0));
    EXPECT_EQ(t.createdAt->toUTC(), utc(2024, 3, 5));          // ISO parser only: a date gives midnight UTC
    // completedAt is filled from the "closed" key.
    EXPECT_EQ(t.completedAt->toUTC(), utc(2024, 3, 6, 8, 0));
    // A bare date is midnight UTC; an org date without time is local midnight.
    const GTDTaskModel days = GTDTaskModel::fromJson(
        jsonObject(R"({"scheduled":"2024-03-05","deadline":"[2024-03-05 Tue]"})"));
    EXPECT_EQ(days.scheduled, utc(2024, 3, 5));
    // Local midnight on 5 March is 23:00 UTC the day before. The two sides may carry different
    // zones, as QDateTime compares the instant.
    EXPECT_EQ(days.deadline, utc(2024, 3, 4, 23, 0));
    // "soon" fits neither date form, and "<Tue>" has a weekday but no date. Both must leave the
    // optional empty rather than holding an invalid QDateTime.
    const GTDTaskModel bad = GTDTaskModel::fromJson(jsonObject(R"({"scheduled":"soon","created_at":"<Tue>"})"));
    EXPECT_FALSE(bad.scheduled || bad.createdAt);
}

TEST(GTDTaskModel, RowDataAnswersWithItsFields)
{
    // The model is parsed rather than filled by hand, so this follows a value the whole way from
    // JSON through the model to the row. The area and project each have an id and a name with
    // different texts, which would expose a mix-up between the two.
    const GTDTaskModel t = GTDTaskModel::fromJson(jsonObject(R"({"id":"a","title":"T","state":"NEXT",
        "focus":"t","file":"/f.org","line":7,"area_id":"h","area_name":"Health","project_id":"p",
        "project_name":"P","recurring":true,"deadline":"2024-03-05T10:00:00Z"})"));
    const GTDTaskRowDataProtocol row = t.rowData();
    EXPECT_EQ(row.id, QStringLiteral("a"));
    EXPECT_EQ(row.state, QStringLiteral("NEXT"));
    EXPECT_TRUE(row.isFocus);
    EXPECT_EQ(row.line, 7);
    EXPECT_EQ(row.areaName, QStringLiteral("Health"));
    EXPECT_EQ(row.projectName, QStringLiteral("P"));
    EXPECT_TRUE(row.isRecurring);
    EXPECT_EQ(row.deadline, utc(2024, 3, 5, 10));
}

TEST(GTDProjectModel, FallbacksAndRow)
{
    // The three fallbacks are exercised together: id from "task_id", areaId from "area" and links
    // from the LINKS property. The title keeps its "[1/3]" here, whereas ProjectOption strips such
    // a cookie.
    const GTDProjectModel p = GTDProjectModel::fromJson(jsonObject(R"({"task_id":"p1","title":"Launch [1/3]",
        "area":"work","is_focus":true,"task_count":3,"completed_count":1,"next_action":"Call",
        "properties":{"LINKS":"l"},"deadline":"<2024-03-05 Tue>"})"));
    EXPECT_EQ(p.id, QStringLiteral("p1"));
    EXPECT_EQ(p.title, QStringLiteral("Launch [1/3]"));
    EXPECT_EQ(p.areaId, QStringLiteral("work"));
    EXPECT_EQ(p.state, QStringLiteral("PROJECT"));
    EXPECT_EQ(p.line, 1);
    EXPECT_TRUE(p.isFocus);
    EXPECT_EQ(p.links, QStringLiteral("l"));
    // The deadline is in org form, so this shows that projects accept it as tasks do. Only its
    // presence is checked, because its instant depends on the local zone.
    EXPECT_TRUE(p.deadline);
    const GTDProjectRowDataProtocol row = p.rowData();
    EXPECT_EQ(row.taskCount, 3);
    EXPECT_EQ(row.completedCount, 1);
    // "next_count" is absent from the row, so the count falls to zero; "next_action" does not
    // influence it.
    EXPECT_EQ(row.nextCount, 0);
    EXPECT_TRUE(isCanonicalUuid(GTDProjectModel::fromJson({}).id));
}

TEST(GTDAreaModel, FallbacksAndDefaults)
{
    // Without "id" and "name", the record takes "area_id" and "title" instead.
    const GTDAreaModel a = GTDAreaModel::fromJson(jsonObject(R"({"area_id":"h","title":"Health","sort_order":"2"})"));
    EXPECT_EQ(a.id, QStringLiteral("h"));
    EXPECT_EQ(a.name, QStringLiteral("Health"));
    EXPECT_EQ(a.icon, QStringLiteral("folder"));
    EXPECT_EQ(a.color, QStringLiteral("purple"));
    EXPECT_EQ(a.sortOrder, 0); // a text is no number
    // Now both spellings are present, and "id" and "name" must win over "area_id" and "title".
    const GTDAreaModel b = GTDAreaModel::fromJson(jsonObject(R"({"id":"w","area_id":"x","name":"Work","title":"T",
        "sort_order":3,"project_count":2,"task_count":5,"focus_project_count":1,"path":"/p"})"));
    EXPECT_EQ(b.id, QStringLiteral("w"));
    EXPECT_EQ(b.name, QStringLiteral("Work"));
    EXPECT_EQ(b.sortOrder, 3);
    EXPECT_EQ(b.taskCount, 5);
    EXPECT_EQ(b.focusProjectCount, 1);
}

TEST(GTDMetricsSummary, ReadsSnakeCaseCounts)
{
    const GTDMetricsSummary m = GTDMetricsSummary::fromJson(jsonObject(R"({"inbox":1,"next":2,"waiting":3,
        "scheduled":4,"someday":5,"projects":6,"overdue":7,"due_today":8,"due_soon":9,"focus":10})"));
    // Ten different numbers make two swapped counts visible. The braced list is positional, so it
    // depends on the order in which the members are declared. The extra parentheses keep the
    // preprocessor from splitting the list at its commas into several macro arguments.
    EXPECT_EQ(m, (GTDMetricsSummary{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // A fraction and a number sent as text both count as missing: 2.5 is not rounded and "3" is
    // not converted, so the result equals an empty summary.
    EXPECT_EQ(GTDMetricsSummary::fromJson(jsonObject(R"({"next":2.5,"inbox":"3"})")), GTDMetricsSummary{});
}

TEST(GTDReferenceModel, TypesStatusesAndLinks)
{
    struct Case {
        const char *json;
        GTDReferenceType type;
        GTDReferenceStatus status;
        GTDReferenceLinks links;
    };
    // An unknown or missing type becomes file, and an unknown or missing status becomes inbox.
    // Flat keys such as "area_id" are read as links only while there is no "links" object; in the
    // last row the object is there, so "ignored" is not merged in. The links are listed as area,
    // project, then tasks.
    const Case cases[] = {
        {R"({"type":"url","status":"filed"})", GTDReferenceType::url, GTDReferenceStatus::filed, {}},
        {R"({"type":"video","status":"lost"})", GTDReferenceType::file, GTDReferenceStatus::inbox, {}},
        {R"({"type":"event","status":"archived","area_id":"h","task_ids":["a","b"]})", GTDReferenceType::event,
         GTDReferenceStatus::archived, {QStringLiteral("h"), {}, {QStringLiteral("a"), QStringLiteral("b")}}},
        {R"({"links":{"project_id":"p"},"area_id":"ignored"})", GTDReferenceType::file, GTDReferenceStatus::inbox,
         {{}, QStringLiteral("p"), {}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const GTDReferenceModel r = GTDReferenceModel::fromJson(jsonObject(c.json));
        EXPECT_EQ(r.type, c.type);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.links, c.links);
    }
}

TEST(GTDReferenceModel, SubtitleHasLinksAndSorting)
{
    const GTDReferenceModel project = GTDReferenceModel::fromJson(
        jsonObject(R"({"ref_id":"r1","links":{"project_id":"p","area_id":"a"},"tags":["x","y"],
                       "modified_at":"2024-03-05T10:00:00Z"})"));
    // A project link takes precedence over an area link, and the tags follow after a middle dot,
    // joined by commas.
    EXPECT_EQ(project.displaySubtitle(), QStringLiteral("Project \u00B7 x, y"));
    EXPECT_TRUE(project.hasLinks());
    const GTDReferenceModel area = GTDReferenceModel::fromJson(jsonObject(R"({"ref_id":"r2","area_id":"a",
        "created_at":"2024-03-06T10:00:00Z"})"));
    // Without tags the separator disappears as well.
    EXPECT_EQ(area.displaySubtitle(), QStringLiteral("Area"));
    const GTDReferenceModel bare = GTDReferenceModel::fromJson(jsonObject(R"({"ref_id":"r3"})"));
    EXPECT_EQ(bare.displaySubtitle(), QString());
    EXPECT_FALSE(bare.hasLinks());
    EXPECT_TRUE(isCanonicalUuid(GTDReferenceModel::fromJson({}).id));
    EXPECT_EQ(GTDReferenceModel::fromJson({}).refId, QString());

    // Changing the title must not change identity: the copy still equals the original and
    // collapses with it in a set.
    GTDReferenceModel renamed = project;
    renamed.title = QStringLiteral("other");
    EXPECT_EQ(renamed, project);
    EXPECT_EQ(QSet<GTDReferenceModel>({renamed, project}).size(), 1);

    // Newest first. The area has only a creation date, 6 March, which stands in for the missing
    // modification date and beats the project's 5 March; the entry without dates goes last. The
    // input is in another order, so returning it untouched would fail.
    const auto sorted = GTDReferenceModel::sortedByDate({bare, project, area});
    // Fatal, because the lines below index the list.
    ASSERT_EQ(sorted.size(), 3);
    EXPECT_EQ(sorted[0].refId, QStringLiteral("r2"));
    EXPECT_EQ(sorted[1].refId, QStringLiteral("r1"));
    EXPECT_EQ(sorted[2].refId, QStringLiteral("r3"));
}

TEST(TaskItem, ReadsOnlyItsOwnKeys)
{
    // The row is filled with keys that GTDTaskModel understands, to show that TaskItem passes them
    // by.
    const TaskItem t = TaskItem::fromJson(jsonObject(R"({"id":"i","focus":"t","is_focus":true,
        "project_name":"P","area_name":"A","title":"T"})"));
    EXPECT_TRUE(isCanonicalUuid(t.id)); // "id" is not read
    EXPECT_EQ(t.taskId, QString());
    EXPECT_FALSE(t.isFocus);            // focus comes only from the FOCUS property
    // The default line is 0 here, while GTDTaskModel starts at 1.
    EXPECT_EQ(t.line, 0);
    EXPECT_EQ(t.state, QStringLiteral("TODO"));
    // The names were in the row, yet the row data leaves them empty because the item never took
    // them up.
    EXPECT_FALSE(t.rowData().projectName);
    EXPECT_FALSE(t.rowData().areaName);
    EXPECT_FALSE(t.rowData().isRecurring);
}

TEST(TaskItem, Fallbacks)
{
    struct Case {
        const char *json;
        const char *projectId;
        const char *links;
        bool focus;
        const char *state;
        qint64 line;
    };
    const Case cases[] = {
        {R"({"project_id":"","properties":{"PROJECT":"p-7"}})", "p-7", "", false, "TODO", 0},
        {R"({"project_id":"p-1","properties":{"PROJECT":"p-7"}})", "p-1", "", false, "TODO", 0},
        {R"({"links":"","properties":{"LINKS":"l"}})", "", "l", false, "TODO", 0},
        {R"({"properties":{"FOCUS":"T"}})", "", "", true, "TODO", 0},
        {R"({"properties":{"FOCUS":"t "}})", "", "", false, "TODO", 0},
        {R"({"properties":{"FOCUS":true}})", "", "", false, "TODO", 0},
        {R"({"properties":{"FOCUS":"yes"}})", "", "", false, "TODO", 0},
        {R"({"state":"","line":"12"})", "", "", false, "", 0},
        {R"({"state":"NEXT","line":12})", "", "", false, "NEXT", 12},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const TaskItem t = TaskItem::fromJson(jsonObject(c.json));
        EXPECT_EQ(t.projectId, QLatin1String(c.projectId));
        EXPECT_EQ(t.links, QLatin1String(c.links));
        EXPECT_EQ(t.isFocus, c.focus);
        EXPECT_EQ(t.state, QLatin1String(c.state));
        EXPECT_EQ(t.line, c.line);
    }
}

TEST(TaskItem, StrictInternetDates)
{
    struct Case {
        const char *text;
        std::optional<QDateTime> expected;
    };
    // Only a full date and time with "T", whole seconds and a zone is accepted. Offsets are
    // converted: 09:30 at +01:00 is 08:30 UTC, and 09:30 at -05:30 is 15:00 UTC. A bare date,
    // fractional seconds, month 13 or a stray leading character yields no value.
    const Case cases[] = {
        {"2025-03-14T17:00:00Z", utc(2025, 3, 14, 17)},
        {"2025-03-14T09:30:00+01:00", utc(2025, 3, 14, 8, 30)},
        {"2025-03-14T09:30:00-05:30", utc(2025, 3, 14, 15, 0)},
        {"2025-03-14", std::nullopt},
        {"2025-03-14 17:00", std::nullopt},
        {"2025-03-14T17:00:00.000Z", std::nullopt},
        {"2025-13-14T17:00:00Z", std::nullopt},
        {"x2025-03-14T17:00:00Z", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // The same text goes into all three date keys, so they are held to one rule.
        QJsonObject row{{QStringLiteral("deadline"), QLatin1String(c.text)},
                        {QStringLiteral("scheduled"), QLatin1String(c.text)},
                        {QStringLiteral("created_at"), QLatin1String(c.text)}};
        const TaskItem t = TaskItem::fromJson(row);
        EXPECT_EQ(t.deadline, c.expected);
        EXPECT_EQ(t.scheduled, c.expected);
        EXPECT_EQ(t.createdAt, c.expected);
    }
    // A number is not read as a timestamp.
    EXPECT_FALSE(TaskItem::fromJson(jsonObject(R"({"deadline":12345})")).deadline);
}

TEST(TaskItem, EqualityAndHashByIdOnly)
{
    const TaskItem a = TaskItem::fromJson(jsonObject(R"({"task_id":"x","title":"one"})"));
    const TaskItem b = TaskItem::fromJson(jsonObject(R"({"task_id":"x","title":"two","state":"DONE"})"));
    EXPECT_EQ(a, b);
    // Equal items must hash alike, or QSet could keep both of them.
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_EQ(QSet<TaskItem>({a, b}).size(), 1);
}

TEST(ProjectOption, CookiesAndAreaFallback)
{
    struct Case {
        const char *json;
        const char *title;
        const char *area;
        const char *areaId;
    };
    // A cookie is removed together with the blank before it, so "Trip [10/12] prep [1/2]" becomes
    // "Trip prep". A blank after it stays, which is why "[1/3] Plan" keeps its leading one. A
    // percentage is no cookie. When "area_id" is missing, the area text is copied into it with its
    // case unchanged.
    const Case cases[] = {
        {R"({"title":"Trip [10/12] prep [1/2]"})", "Trip prep", "", ""},
        {R"({"title":"Launch [3/3]"})", "Launch", "", ""},
        {R"({"title":"[1/3] Plan"})", " Plan", "", ""},
        {R"({"title":"Launch [50%]"})", "Launch [50%]", "", ""},
        {R"({"area":"Home"})", "", "Home", "Home"},
        {R"({"area":"Home","area_id":"home"})", "", "Home", "home"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.json);
        const ProjectOption p = ProjectOption::fromJson(jsonObject(c.json));
        EXPECT_EQ(p.title, QString::fromUtf8(c.title));
        EXPECT_EQ(p.area, QLatin1String(c.area));
        EXPECT_EQ(p.areaId, QLatin1String(c.areaId));
    }
    // A numeric "task_id" is treated as missing: taskId stays empty and the id is generated.
    const ProjectOption numeric = ProjectOption::fromJson(jsonObject(R"({"task_id":42})"));
    EXPECT_EQ(numeric.taskId, QString());
    EXPECT_TRUE(isCanonicalUuid(numeric.id));
}

TEST(AreaOption, DefaultsAndTypes)
{
    // No identifier is generated for an area option; its id simply stays empty.
    const AreaOption empty = AreaOption::fromJson({});
    EXPECT_EQ(empty.id, QString());
    EXPECT_EQ(empty.icon, QStringLiteral("\U0001F4C1"));
    EXPECT_EQ(empty.color, QStringLiteral("#888888"));
    EXPECT_EQ(empty.sortOrder, 999);
    // Values of the wrong type give the same defaults as missing ones: neither "2" nor the number
    // 7 is converted.
    const AreaOption text = AreaOption::fromJson(jsonObject(R"({"sort_order":"2","icon":7})"));
    EXPECT_EQ(text.sortOrder, 999);
    EXPECT_EQ(text.icon, QStringLiteral("\U0001F4C1"));
    const AreaOption full = AreaOption::fromJson(jsonObject(R"({"id":"h","name":"Health","dir":"Areas/Health",
        "icon":"H","color":"#112233","sort_order":2})"));
    EXPECT_EQ(full.dir, QStringLiteral("Areas/Health"));
    EXPECT_EQ(full.sortOrder, 2);
}

} // namespace
