/*
 * Exercises the task editor's logic without a window or a running daemon. JSON rows are read into
 * a UniversalTaskItem, TaskEditorFields::fromTask copies that into the editable form, a test edits
 * the form, and TaskEditorSave compares the two to plan the steps to send. The loaded task is
 * therefore the baseline: what still equals it is left out of the plan. Other tests cover the
 * form's small rules, its icons and colours, clashes with outside changes, and the parameters of a
 * calendar event. Many cases start from plainRow and change a single thing, so that a difference
 * in the result has one cause.
 */
#include "ClarifyTestSupport.h"

#include "clarify/SchedulerStyle.h"
#include "clarify/TaskEditorChoices.h"
#include "clarify/TaskEditorData.h"
#include "clarify/TaskEditorFields.h"
#include "clarify/TaskEditorSave.h"
#include "clarify/UniversalAreaOption.h"
#include "clarify/UniversalProjectOption.h"
#include "clarify/UniversalTaskItem.h"
#include "kit/NamedColor.h"

#include <functional>

namespace {

using Kind = TaskEditorSave::Step::Kind;

UniversalTaskItem task(const QJsonObject &row)
{
    return UniversalTaskItem::fromJson(row);
}

// Keeps the order of the steps, so comparing with a list checks the sequence as well as which
// steps are there.
QList<Kind> kinds(const QList<TaskEditorSave::Step> &steps)
{
    QList<Kind> result;
    for (const auto &s : steps)
        result.append(s.kind);
    return result;
}

// Finds the step by kind and not by command, because the project step is sent with the command
// "update" too. Without an update step the result is an empty object, so a check that a key is
// absent also passes when nothing is sent.
QJsonObject updateOf(const QList<TaskEditorSave::Step> &steps)
{
    for (const auto &s : steps)
        if (s.kind == Kind::update)
            return s.params;
    return {};
}

// A task in TODO with an effort, a stale waiting-for, two tags in file order
// and a repetition that came from a repeater cookie.
QJsonObject plainRow()
{
    return jsonObject(R"({"task_id":"t1","title":"Call Anna","description":"About the offer","state":"TODO",
        "file":"/gtd/Work.org","line":7,"area_id":"work","project_id":"p1","tags":["work","call"],
        "properties":{"Effort":"1:00","WAITING_FOR":"Bob","RECUR":"weekly","RECUR_FROM":"scheduled"}})");
}

} // namespace

TEST(TaskEditorRecords, TaskRowsAreReadWithTheirFallbacks)
{
    const UniversalTaskItem bare = task(jsonObject(R"({"task_id":"t1","project_id":"p9","focus":"t"})"));
    EXPECT_EQ(bare.state, "TODO");
    EXPECT_EQ(bare.projectId, "p9");
    EXPECT_EQ(bare.waitingFor, "");
    EXPECT_FALSE(bare.isFocus); // the top-level flag is not read
    EXPECT_FALSE(bare.scheduled.has_value());

    // An empty project_id counts as missing, and the PROJECT property supplies p3 instead. Focus
    // and waiting-for come from the properties as well.
    const UniversalTaskItem fromProperty = task(jsonObject(
        R"({"task_id":"t2","project_id":"","properties":{"PROJECT":"p3","FOCUS":"T","WAITING_FOR":"Eve"}})"));
    EXPECT_EQ(fromProperty.projectId, "p3");
    EXPECT_TRUE(fromProperty.isFocus);
    EXPECT_EQ(fromProperty.waitingFor, "Eve");

    const UniversalTaskItem noId = task(jsonObject(R"({"title":5,"line":"3"})"));
    EXPECT_EQ(noId.taskId, "");
    EXPECT_FALSE(noId.id.isEmpty());
    EXPECT_EQ(noId.title, "");
    EXPECT_EQ(noId.line, 0);

    // Both spellings of the key are accepted, with Effort winning over EFFORT when both are there.
    // A number is not taken as an effort.
    EXPECT_EQ(TaskEditorData::effortOf(jsonObject(R"({"EFFORT":"0:30"})")), QStringLiteral("0:30"));
    EXPECT_EQ(TaskEditorData::effortOf(jsonObject(R"({"Effort":"1:00","EFFORT":"0:30"})")), QStringLiteral("1:00"));
    EXPECT_FALSE(TaskEditorData::effortOf(jsonObject(R"({"Effort":2})")).has_value());
}

TEST(TaskEditorRecords, ProjectsAreasCalendarsAndTags)
{
    // The bare 3 is skipped instead of failing the whole list, which leaves two projects. The
    // first title loses its progress cookie [2/5], and the second project takes its area from
    // "area" because it has no area_id.
    const auto projects = TaskEditorData::projectsFrom(QJsonArray{
        jsonObject(R"({"task_id":"p1","title":"Launch site [2/5]","area_id":"work"})"),
        jsonObject(R"({"task_id":"p2","title":"Garden","area":"home"})"), QJsonValue(3)});
    ASSERT_EQ(projects.size(), 2);
    EXPECT_EQ(projects[0].title, "Launch site");
    EXPECT_EQ(projects[1].areaId, "home");

    // A missing sort_order becomes 999, which puts a last although it comes first in the reply.
    // The order is d (1), then b and c (both 2), then a (999).
    const auto areas = TaskEditorData::areasFrom(jsonObject(R"({"areas":[
        {"id":"a","name":"A"},{"id":"b","name":"B","sort_order":2,"icon":"💼"},{"id":"c","name":"C","sort_order":2},
        {"id":"d","name":"D","sort_order":1}]})"));
    QStringList order;
    for (const auto &a : UniversalAreaOption::sorted(areas))
        order << a.id;
    EXPECT_EQ(order, QStringList({"d", "b", "c", "a"}));
    // areasFrom keeps the order of the reply, so index 0 is still a here; sorting gives a separate
    // list. Its missing icon becomes the folder emoji.
    EXPECT_EQ(areas[0].icon, QStringLiteral("\U0001F4C1"));
    EXPECT_EQ(areas[0].sortOrder, 999);

    // The flag is the string "true" and not a JSON boolean, so the calendar does not count as the
    // default one.
    const auto calendars = TaskEditorData::calendarsFrom(jsonObject(
        R"({"success":true,"data":{"calendars":[{"id":"c1","title":"Work","color":"#ff0000","is_default":"true"}]}})"));
    ASSERT_EQ(calendars.size(), 1);
    EXPECT_EQ(calendars[0].title, "Work");
    EXPECT_FALSE(calendars[0].isDefault);
    // No reply at all gives an empty list, so a caller needs no separate case for it.
    EXPECT_TRUE(TaskEditorData::calendarsFrom(std::nullopt).isEmpty());
    // Tags come out sorted, and the number among them is dropped.
    EXPECT_EQ(TaskEditorData::tagsFrom(QJsonArray{"zeta", 4, "alpha"}), QStringList({"alpha", "zeta"}));
}

TEST(TaskEditorChoicesTest, SmallRulesOfTheForm)
{
    EXPECT_EQ(TaskEditorChoices::effortDisplayLabel(std::nullopt), "None");
    // A whole hour is shortened to "1h", while 1:30 is shown as it is written.
    EXPECT_EQ(TaskEditorChoices::effortDisplayLabel(QStringLiteral("1:00")), "1h");
    EXPECT_EQ(TaskEditorChoices::effortDisplayLabel(QStringLiteral("1:30")), "1:30");

    struct SaveCase { const char *title; const char *state; bool scheduled; bool deadline; bool can; };
    // An empty title blocks saving even with both dates set, but two spaces pass: the title is not
    // trimmed before the check. NEXT needs one of the two dates, either will do, and PROJECT needs
    // none. The loaded state is left out here, which gives NEXT no exemption.
    const SaveCase saves[] = {{"", "TODO", true, true, false}, {"  ", "TODO", false, false, true},
                              {"x", "NEXT", false, false, false}, {"x", "NEXT", true, false, true},
                              {"x", "NEXT", false, true, true}, {"x", "PROJECT", false, false, true}};
    for (const SaveCase &c : saves)
        EXPECT_EQ(TaskEditorChoices::canSave(c.title, c.state, c.scheduled, c.deadline), c.can) << c.title << c.state;
    // A task loaded as NEXT keeps saving without dates; one made NEXT here
    // from another state does not.
    struct NextCase { const char *loaded; bool scheduled; bool can; };
    const NextCase nexts[] = {{"NEXT", false, true}, {"TODO", false, false}, {"", false, false}, {"TODO", true, true}};
    for (const NextCase &c : nexts)
        EXPECT_EQ(TaskEditorChoices::canSave("x", "NEXT", c.scheduled, false, c.loaded), c.can) << c.loaded;

    // The chosen project survives a change of area only when it is in the list and belongs to the
    // new area. p1 is in work, so moving to home clears it; an empty area or an unknown project id
    // clears it too.
    const QList<UniversalProjectOption> projects{{"p1", "Launch", "work"}, {"p2", "Garden", "home"}};
    EXPECT_EQ(TaskEditorChoices::projectAfterAreaChange(projects, "p1", "work"), "p1");
    EXPECT_EQ(TaskEditorChoices::projectAfterAreaChange(projects, "p1", "home"), "");
    EXPECT_EQ(TaskEditorChoices::projectAfterAreaChange(projects, "p1", ""), "");
    EXPECT_EQ(TaskEditorChoices::projectAfterAreaChange(projects, "gone", "work"), "");
    EXPECT_EQ(TaskEditorChoices::projectsInArea(projects, "home").size(), 1);

    // Surrounding white space goes and letters become lower case. A lone @ names nothing and gives
    // an empty tag, while an @ inside the tag is kept.
    EXPECT_EQ(TaskEditorChoices::normalizedTag(QStringLiteral("@Home ")), "@home");
    EXPECT_EQ(TaskEditorChoices::normalizedTag(QStringLiteral("@")), "");
    EXPECT_EQ(TaskEditorChoices::normalizedTag(QStringLiteral(" @a@B\n")), "@a@b");
    EXPECT_EQ(TaskEditorChoices::stateIcon(QStringLiteral("next")), "circle"); // exact keywords only
}

// The task editor's (and the project board's) state menu matches exact
// keywords and draws PROJECT as a plain circle; the scheduling popover reads
// any letter case and gives PROJECT its folder in purple. An invalid colour
// stands for the theme's text colour.
TEST(TaskEditorChoicesTest, StateSymbolsAndColoursOfTheEditorAndTheScheduler)
{
    struct Case {
        const char *state;
        const char *editorIcon;
        QColor editorColor;
        const char *schedulerIcon;
        QColor schedulerColor;
    };
    // The two halves of a row differ for "next", "PROJECT" and "project" alone. CANCELLED has no
    // symbol of its own in either place and falls back to the plain circle, like the unknown CALL
    // and the empty state.
    const Case cases[] = {
        {"NEXT", "bolt.circle.fill", NamedColor::green(), "bolt.circle.fill", NamedColor::green()},
        {"next", "circle", QColor(), "bolt.circle.fill", NamedColor::green()},
        {"TODO", "circle", NamedColor::blue(), "circle", NamedColor::blue()},
        {"WAITING", "clock.fill", NamedColor::orange(), "clock.fill", NamedColor::orange()},
        {"SOMEDAY", "cloud.fill", NamedColor::secondary(), "cloud.fill", NamedColor::secondary()},
        {"DONE", "checkmark.circle.fill", NamedColor::green(), "checkmark.circle.fill", NamedColor::green()},
        {"PROJECT", "circle", QColor(), "folder.fill", NamedColor::purple()},
        {"project", "circle", QColor(), "folder.fill", NamedColor::purple()},
        {"CANCELLED", "circle", QColor(), "circle", QColor()},
        {"CALL", "circle", QColor(), "circle", QColor()},
        {"", "circle", QColor(), "circle", QColor()},
    };
    for (const Case &c : cases) {
        const QString state = QString::fromLatin1(c.state);
        EXPECT_EQ(TaskEditorChoices::stateIcon(state), QLatin1String(c.editorIcon)) << c.state;
        EXPECT_EQ(TaskEditorChoices::stateColor(state), c.editorColor) << c.state;
        EXPECT_EQ(SchedulerStyle::stateIcon(state), QLatin1String(c.schedulerIcon)) << c.state;
        EXPECT_EQ(SchedulerStyle::stateColor(state), c.schedulerColor) << c.state;
    }
}

TEST(TaskEditorSaveTest, AnUnchangedTaskSendsNothing)
{
    QJsonObject row = plainRow();
    // The form holds a date as a day while the row holds an instant, 08:00 UTC here. The
    // difference in form must not be taken for an edit.
    row.insert("scheduled", "2026-03-05T08:00:00Z");
    row.insert("deadline", "2026-03-09T08:00:00Z");
    const UniversalTaskItem t = task(row);
    // The effort is handed in beside the task. It repeats the row's 1:00; another value would
    // count as a change and be sent.
    const TaskEditorFields f = TaskEditorFields::fromTask(t, QStringLiteral("1:00"));
    EXPECT_TRUE(TaskEditorSave::plan(t, f, {}).isEmpty());
    EXPECT_TRUE(TaskEditorSave::changedFields(t, f).isEmpty());
}

// Each field the user changes travels alone: whatever another program
// changed in the entry meanwhile stays as it wrote it.
TEST(TaskEditorSaveTest, OnlyTheFieldsTheUserChangedAreSent)
{
    const UniversalTaskItem t = task(plainRow());
    struct Case {
        const char *name;
        std::function<void(TaskEditorFields &)> edit;
        const char *update;
    };
    // Expected keys are in alphabetical order, as QJsonObject keeps them. Removed notes and a
    // removed effort are sent as empty strings, since a key left out would mean no change. Tags
    // travel as the whole list, so adding phone sends work and call again.
    const QList<Case> cases{
        {"title", [](TaskEditorFields &f) { f.title = "Call Anna back"; },
         R"({"task_id":"t1","title":"Call Anna back"})"},
        {"notes", [](TaskEditorFields &f) { f.description = ""; }, R"({"description":"","task_id":"t1"})"},
        {"effort", [](TaskEditorFields &f) { f.effort = "0:30"; }, R"({"props":{"Effort":"0:30"},"task_id":"t1"})"},
        {"effort removed", [](TaskEditorFields &f) { f.effort.reset(); }, R"({"props":{"Effort":""},"task_id":"t1"})"},
        {"a tag", [](TaskEditorFields &f) { f.selectedTags.append("phone"); },
         R"({"tags":["work","call","phone"],"task_id":"t1"})"},
        {"focus", [](TaskEditorFields &f) { f.isFocus = true; }, R"({"focus":"t","task_id":"t1"})"},
        {"state", [](TaskEditorFields &f) { f.state = "NEXT"; }, R"({"state":"NEXT","task_id":"t1"})"},
        {"a stale waiting-for stays", [](TaskEditorFields &f) { f.waitingFor = "Carl"; }, ""},
    };
    for (const Case &c : cases) {
        // Made afresh for each case, so that one case's edit does not leak into the next.
        TaskEditorFields f = TaskEditorFields::fromTask(t, QStringLiteral("1:00"));
        c.edit(f);
        const auto steps = TaskEditorSave::plan(t, f, {});
        if (!*c.update) {
            EXPECT_TRUE(steps.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(kinds(steps), QList<Kind>({Kind::update})) << c.name;
        EXPECT_EQ(compactJson(updateOf(steps)), c.update) << c.name;
    }
}

// A clash is a field the user changed that another program changed too, to
// another value; a field only one side changed is no clash.
TEST(TaskEditorSaveTest, ConflictsAreTheFieldsBothSidesChanged)
{
    const UniversalTaskItem loaded = task(plainRow());
    struct Case {
        const char *name;
        std::function<void(QJsonObject &)> outside;
        std::function<void(TaskEditorFields &)> edit;
        QStringList clashes;
    };
    // Equal results are no clash, even when both sides changed the field. Tags are compared as one
    // value: garage added outside and call removed here touch different tags, yet "tags" is
    // reported.
    const QList<Case> cases{
        {"both renamed", [](QJsonObject &r) { r["title"] = "Organise the garage"; },
         [](TaskEditorFields &f) { f.title = "Call Anna today"; }, {"title"}},
        {"renamed outside, effort here", [](QJsonObject &r) { r["title"] = "Organise the garage"; },
         [](TaskEditorFields &f) { f.effort = "2:00"; }, {}},
        {"both to the same title", [](QJsonObject &r) { r["title"] = "Call Anna today"; },
         [](TaskEditorFields &f) { f.title = "Call Anna today"; }, {}},
        {"tag added outside, tags here", [](QJsonObject &r) { r["tags"] = QJsonArray{"work", "call", "garage"}; },
         [](TaskEditorFields &f) { f.selectedTags.removeAll("call"); }, {"tags"}},
        {"effort both", [](QJsonObject &r) {
             // toObject returns a copy, so the changed properties have to be put back into the row
             // for the edit to take effect.
             QJsonObject p = r["properties"].toObject();
             p["Effort"] = "3:00";
             r["properties"] = p;
         }, [](TaskEditorFields &f) { f.effort = "0:15"; }, {"effort"}},
        {"repeat both", [](QJsonObject &r) {
             // The edit here is an empty map, which means the repetition was switched off. It
             // counts as a change and clashes with the outside switch to daily; an unset
             // changedRecurrence would not.
             QJsonObject p = r["properties"].toObject();
             p["RECUR"] = "daily";
             r["properties"] = p;
         }, [](TaskEditorFields &f) { f.changedRecurrence = QMap<QString, QString>(); }, {"repeat"}},
        {"nothing outside", [](QJsonObject &) {}, [](TaskEditorFields &f) { f.title = "x"; }, {}},
    };
    for (const Case &c : cases) {
        QJsonObject row = plainRow();
        c.outside(row);
        // Built from the task as loaded and not from the row changed outside, like an editor that
        // was opened before the other program wrote.
        TaskEditorFields f = TaskEditorFields::fromTask(loaded, QStringLiteral("1:00"));
        c.edit(f);
        EXPECT_EQ(TaskEditorSave::conflicts(loaded, task(row), f), c.clashes) << c.name;
    }
}

TEST(TaskEditorSaveTest, DoneAndCancelledGoFirstAndOnlyWhenTheStateChanges)
{
    const UniversalTaskItem t = task(plainRow());
    struct Case { const char *loaded; const char *chosen; QList<Kind> steps; const char *cmd; };
    const Case cases[] = {{"TODO", "DONE", {Kind::complete}, "complete"},
                          {"TODO", "CANCELLED", {Kind::cancel}, "cancel"},
                          {"DONE", "DONE", {}, ""},
                          {"DONE", "TODO", {Kind::update}, ""}};
    for (const Case &c : cases) {
        UniversalTaskItem loaded = t;
        // Set before the form is filled, so that the form starts from the same state and the
        // choice below is the one difference.
        loaded.state = c.loaded;
        TaskEditorFields f = TaskEditorFields::fromTask(loaded, QStringLiteral("1:00"));
        f.state = c.chosen;
        const auto steps = TaskEditorSave::plan(loaded, f, {});
        EXPECT_EQ(kinds(steps), c.steps) << c.loaded << " -> " << c.chosen;
        if (*c.cmd) {
            EXPECT_EQ(steps[0].cmd, c.cmd);
            EXPECT_EQ(compactJson(steps[0].params), R"({"task_id":"t1"})");
        }
        EXPECT_EQ(updateOf(steps).contains("state"), QString(c.chosen) != c.loaded && QString(c.chosen) == "TODO")
            << c.chosen;
    }
}

TEST(TaskEditorSaveTest, RepetitionIsSentOnlyWhenEditedAndClearsWhatItDoesNotSet)
{
    const UniversalTaskItem t = task(plainRow());
    TaskEditorFields f = TaskEditorFields::fromTask(t, QStringLiteral("1:00"));
    EXPECT_FALSE(updateOf(TaskEditorSave::plan(t, f, {}))["props"].toObject().contains("RECUR"));

    f.changedRecurrence = QMap<QString, QString>(); // switched off
    // All four keys are sent empty, also RECUR_DAY and RECUR_INTERVAL, which the row never had.
    // The unchanged effort stays out of props.
    EXPECT_EQ(compactJson(updateOf(TaskEditorSave::plan(t, f, {}))["props"].toObject()),
              R"({"RECUR":"","RECUR_DAY":"","RECUR_FROM":"","RECUR_INTERVAL":""})");

    // The map names two of the four keys; the plan fills in the other two as empty strings.
    f.changedRecurrence = QMap<QString, QString>{{"RECUR", "daily"}, {"RECUR_FROM", "completion"}};
    const QJsonObject props = updateOf(TaskEditorSave::plan(t, f, {}))["props"].toObject();
    EXPECT_EQ(props["RECUR"], "daily");
    EXPECT_EQ(props["RECUR_FROM"], "completion");
    EXPECT_EQ(props["RECUR_INTERVAL"], ""); // a former interval does not stay behind
    EXPECT_EQ(props["RECUR_DAY"], "");
}

TEST(TaskEditorSaveTest, ARepetitionEditCountsOnlyWhenTheRepetitionDiffers)
{
    using Props = QMap<QString, QString>;
    const Props weekly{{"RECUR", "Weekly"}, {"RECUR_FROM", "scheduled"}};
    const Props every3{{"RECUR", "weekly"}, {"RECUR_FROM", "scheduled"}, {"RECUR_INTERVAL", "3"}};
    // No expected value means the repetition was not edited, while an empty map means it was
    // switched off. The plan treats these differently: the first sends nothing, the second clears
    // the properties.
    struct Case {
        const char *name;
        Props loaded;
        std::function<void(RepeatSettings &)> edit;
        std::optional<Props> expected;
    };
    // Settings are compared by meaning: "Weekly" equals weekly, and fields edited while the
    // repetition is off do not count. An interval of 1 is the plain case and gets no key, so going
    // from 3 to 1 returns a map without RECUR_INTERVAL, which the plan then clears. Switching on
    // with nothing loaded gives weekly, from the scheduled date.
    const QList<Case> cases{
        {"off, then on and off again", {}, [](RepeatSettings &) {}, std::nullopt},
        {"off, fields edited while off", {}, [](RepeatSettings &s) { s.frequency = RepeatFrequency::daily; },
         std::nullopt},
        {"switched on", {}, [](RepeatSettings &s) { s.enabled = true; },
         Props{{"RECUR", "weekly"}, {"RECUR_FROM", "scheduled"}}},
        {"as loaded (capitals read alike)", weekly, [](RepeatSettings &) {}, std::nullopt},
        {"switched off", weekly, [](RepeatSettings &s) { s.enabled = false; }, Props{}},
        {"interval 3 to 1", every3, [](RepeatSettings &s) { s.interval = 1; },
         Props{{"RECUR", "weekly"}, {"RECUR_FROM", "scheduled"}}},
        {"a weekday added", weekly, [](RepeatSettings &s) { s.weekday = RepeatWeekday::monday; },
         Props{{"RECUR", "weekly"}, {"RECUR_DAY", "monday"}, {"RECUR_FROM", "scheduled"}}},
        {"from completion", weekly, [](RepeatSettings &s) { s.fromDate = RepeatFromDate::completion; },
         Props{{"RECUR", "weekly"}, {"RECUR_FROM", "completion"}}},
    };
    for (const Case &c : cases) {
        const RepeatSettings loaded = RepeatSettings::fromProperties(c.loaded);
        RepeatSettings edited = loaded;
        c.edit(edited);
        EXPECT_EQ(TaskEditorFields::recurrenceChange(loaded, edited), c.expected) << c.name;
    }
}

TEST(TaskEditorSaveTest, WaitingForProjectAndAreaTravelOnlyWhenTheyApply)
{
    const UniversalTaskItem t = task(plainRow());
    TaskEditorFields f = TaskEditorFields::fromTask(t, std::nullopt);
    f.state = "WAITING";
    f.waitingFor = "  Bob ";
    f.projectId = "p2";
    f.selectedAreaId = "home";
    const auto steps = TaskEditorSave::plan(t, f, {});
    // The order matters to the checks by index below. The project travels as a step of its own
    // instead of joining the first update, and the area goes last.
    EXPECT_EQ(kinds(steps), QList<Kind>({Kind::update, Kind::project, Kind::area}));
    // The name is sent as typed, spaces included.
    EXPECT_EQ(updateOf(steps)["props"].toObject()["WAITING_FOR"], "  Bob ");
    EXPECT_EQ(compactJson(steps[1].params), R"({"project_id":"p2","task_id":"t1"})");
    EXPECT_EQ(steps[1].cmd, "update");
    EXPECT_EQ(compactJson(steps[2].params), R"({"area_id":"home","task_id":"t1"})");
    EXPECT_EQ(steps[2].cmd, "refile_to_area");

    // Clearing both sends no step for either, although the task was loaded with p1 and work: an
    // empty choice does not take the task out of its project or area. The update that remains
    // carries the new state.
    f.projectId.clear();
    f.selectedAreaId.clear();
    EXPECT_EQ(kinds(TaskEditorSave::plan(t, f, {})), QList<Kind>({Kind::update}));
}

// Dates are read from halvornd's instants and written back as the day the
// user sees, in every zone; a date the user did not touch is not sent.
TEST(TaskEditorSaveTest, DatesKeepTheirDayAndTimeInEveryZone)
{
    for (const char *zone : kClarifyZones) {
        SCOPED_TRACE(zone);
        // In force before the row is built and read, so that instants and days are worked out in
        // the same zone.
        TimeZoneScope scope(zone);
        QJsonObject row = plainRow();
        // Midnight is the sharpest case: a shift of one hour to the west would already show 4
        // March.
        row.insert("scheduled", replyInstant(QDate(2026, 3, 5), QTime(0, 0)));
        row.insert("scheduled_has_time", false);
        row.insert("deadline", replyInstant(QDate(2026, 3, 20), QTime(14, 30)));
        row.insert("deadline_has_time", true);
        const UniversalTaskItem t = task(row);
        TaskEditorFields f = TaskEditorFields::fromTask(t, std::nullopt);
        EXPECT_EQ(f.scheduled, QDate(2026, 3, 5));
        EXPECT_EQ(f.deadline, QDate(2026, 3, 20));

        // Gives the plan an update to look into. Without another change there would be no update
        // step, and the two checks for absent dates would prove nothing.
        f.title = "Renamed";
        QJsonObject update = updateOf(TaskEditorSave::plan(t, f, {}));
        EXPECT_FALSE(update.contains("scheduled"));
        EXPECT_FALSE(update.contains("deadline"));

        // The form changes only the day. The deadline's 14:30 is taken over from the loaded task,
        // while the scheduled date, marked as having no time, goes out as a bare day.
        f.scheduled = QDate(2026, 3, 6);
        f.deadline = QDate(2026, 3, 21);
        update = updateOf(TaskEditorSave::plan(t, f, {}));
        EXPECT_EQ(update["scheduled"], "2026-03-06");
        EXPECT_EQ(update["deadline"], "2026-03-21 14:30");

        // The flags decide, not the days, which are still filled in. A date switched off is sent
        // as an empty string to remove it.
        f.hasScheduled = false;
        f.hasDeadline = false;
        update = updateOf(TaskEditorSave::plan(t, f, {}));
        EXPECT_EQ(update["scheduled"], "");
        EXPECT_EQ(update["deadline"], "");

        // A day that comes back after a partial save is not sent again.
        f = TaskEditorFields::fromTask(t, std::nullopt);
        f.scheduled = QDate(2026, 3, 6);
        const auto steps = TaskEditorSave::plan(t, f, {});
        // Returns the loaded task as it stands once these steps are made. Planning against it
        // finds 6 March on both sides, whereas planning against t would send the day again.
        const UniversalTaskItem after = TaskEditorSave::afterSteps(t, f, steps);
        EXPECT_FALSE(updateOf(TaskEditorSave::plan(after, f, {})).contains("scheduled"));
    }
}

TEST(TaskEditorSaveTest, NewDatesAreTheDayShown)
{
    // Auckland is 13 hours ahead of UTC in early March, so local midnight on 5 March is 11:00 UTC
    // on 4 March. Formatting the day by way of UTC would send the wrong date.
    TimeZoneScope scope("Pacific/Auckland");
    const UniversalTaskItem t = task(plainRow());
    TaskEditorFields f = TaskEditorFields::fromTask(t, std::nullopt);
    f.hasDeadline = true;
    f.deadline = QDate(2026, 3, 5);
    const QJsonObject update = updateOf(TaskEditorSave::plan(t, f, {}));
    EXPECT_EQ(update["deadline"], "2026-03-05");
    EXPECT_FALSE(update.contains("scheduled"));
}

TEST(TaskEditorSaveTest, CalendarEventGoesToTheChosenCalendar)
{
    TimeZoneScope scope("Europe/Copenhagen");
    const UniversalTaskItem t = task(plainRow());
    const QList<CalendarInfo> calendars{{"c1", "Home", "#00ff00", false, false}, {"c2", "Work", "#ff0000", true, false}};
    TaskEditorFields f = TaskEditorFields::fromTask(t, std::nullopt);
    f.createCalendarEvent = true;
    f.selectedCalendarId = "c2";
    // The event is asked for and a calendar is chosen, but there is no day to put it on, so no
    // parameters come back.
    EXPECT_FALSE(TaskEditorSave::calendarEventParams("t1", f, calendars)); // no date yet

    // With both dates set, the event goes on the scheduled day, 5 March, and not on the deadline.
    f.hasScheduled = true;
    f.scheduled = QDate(2026, 3, 5);
    f.hasDeadline = true;
    f.deadline = QDate(2026, 3, 9);
    // Copenhagen is one hour ahead of UTC on this day, so 09:00 becomes 08:00Z. The duration is in
    // minutes: 120 puts the end at 10:00Z.
    f.eventTime = QTime(9, 0);
    f.eventDuration = 120;
    EXPECT_EQ(compactJson(*TaskEditorSave::calendarEventParams("t1", f, calendars)),
              compactJson(jsonObject(R"({"title":"Call Anna","calendar":"Work","calendar_id":"c2","notes":"Task: t1",
                  "start":"2026-03-05T08:00:00Z","end":"2026-03-05T10:00:00Z","all_day":false})")));

    // A duration of 0 makes an all-day event: the time of 09:00 is ignored, and start and end are
    // the same bare day. With the scheduled date off, the deadline supplies that day, 9 March.
    f.eventDuration = 0;
    f.hasScheduled = false;
    EXPECT_EQ(compactJson(*TaskEditorSave::calendarEventParams("t1", f, calendars)),
              compactJson(jsonObject(R"({"title":"Call Anna","calendar":"Work","calendar_id":"c2","notes":"Task: t1",
                  "start":"2026-03-09","end":"2026-03-09","all_day":true})")));

    // The chosen calendar and the tick box are each required, so they are taken away one at a
    // time.
    f.selectedCalendarId.clear();
    EXPECT_FALSE(TaskEditorSave::calendarEventParams("t1", f, calendars));
    f.selectedCalendarId = "c2";
    f.createCalendarEvent = false;
    EXPECT_FALSE(TaskEditorSave::calendarEventParams("t1", f, calendars));
    // The new deadline still needs its update, but with the event switched off no further step
    // follows it, even though a calendar is chosen.
    const auto steps = TaskEditorSave::plan(t, f, calendars);
    EXPECT_EQ(kinds(steps), QList<Kind>({Kind::update}));
}
