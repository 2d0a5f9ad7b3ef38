/*
 * Gives the program one function per interface text, so that callers write a function name instead
 * of a key. A function without values hands its key to text(); one with values hands key and
 * values to format(), which looks the text up in the same way and then fills it. Six functions
 * fill with QString::arg() instead and need "%1" in their texts. No result is kept: each call
 * looks its key up again, and a string already given to a widget stays as it was. A misspelt key
 * compiles and appears on screen as the key itself.
 */
#pragma once

#include <QString>
#include <QVariantList>

// The interface's texts, looked up by dotted key in the active language with
// the English text of EnglishStrings as the default. One accessor per key,
// grouped by the key's first word; formats take their arguments in order.
namespace L {

// The active table's entry for the key, else the English default; an
// unknown key comes back as itself.
QString text(const QString &key);
// The looked-up format filled with the arguments (see fill()).
QString format(const QString &key, const QVariantList &arguments);
// Fills "%d" (a whole number) and "%@" (a text) in order; "%%" is a percent
// sign. A format with more placeholders than arguments repeats the last
// argument, so one text can fill two places.
QString fill(const QString &format, const QVariantList &arguments);
// A title whose key is its own English text: translated when the table has it.
QString literal(const QString &englishText);

// Reads the same key as Tasks::ofTotal(), so a change to that text shows in both. The shown count
// goes in first and the total second: a text "%d of %d" with 3 and 12 would give "3 of 12".
QString tasksOfTotal(qint64 shown, qint64 total);

namespace Action {
// The functions in these groups are inline because their bodies stand in a header; without it,
// each source file that includes the header would define them again and linking would fail. They
// call text() and format() by their bare names, so no group may declare a function called text or
// format: it would hide the outer one for the rest of that group.
inline QString add() { return text(QStringLiteral("action.add")); }
// Capture, Common, Delegates, Home, Keybinding and References have a cancel() too, each with a key
// of its own. Rewording one of them leaves the others as they are.
inline QString cancel() { return text(QStringLiteral("action.cancel")); }
} // namespace Action

namespace ActionMenu {
// The prefix actionMenu. has nothing to do with action. above. Keys are flat strings that are
// compared whole, so no lookup moves from one prefix to another when a key is unknown.
inline QString addProject() { return text(QStringLiteral("actionMenu.addProject")); }
inline QString addTask() { return text(QStringLiteral("actionMenu.addTask")); }
inline QString archive() { return text(QStringLiteral("actionMenu.archive")); }
inline QString clarifyOrganize() { return text(QStringLiteral("actionMenu.clarifyOrganize")); }
inline QString complete() { return text(QStringLiteral("actionMenu.complete")); }
inline QString deadline() { return text(QStringLiteral("actionMenu.deadline")); }
// The underscore is there because delete is a C++ keyword; the key is written without it. The
// other delete_() functions and the two continue_() functions follow the same pattern.
inline QString delete_() { return text(QStringLiteral("actionMenu.delete")); }
inline QString edit() { return text(QStringLiteral("actionMenu.edit")); }
inline QString editArea() { return text(QStringLiteral("actionMenu.editArea")); }
// This and unfocus() are two fixed texts. Nothing here knows the state of an item, so the caller
// has to choose between them.
inline QString focus() { return text(QStringLiteral("actionMenu.focus")); }
// Takes no area, unlike Projects::moveToArea(), which fills one in. A "%@" written into this text
// would be shown as it is, since text() does no filling.
inline QString moveToArea() { return text(QStringLiteral("actionMenu.moveToArea")); }
inline QString nextAction() { return text(QStringLiteral("actionMenu.nextAction")); }
// Five groups have an openInEditor(): this one, Aerospace, Checklist, ContextMenu and Projects.
// Each reads its own key, so a new wording for the action has to be entered five times.
inline QString openInEditor() { return text(QStringLiteral("actionMenu.openInEditor")); }
inline QString refile() { return text(QStringLiteral("actionMenu.refile")); }
inline QString schedule() { return text(QStringLiteral("actionMenu.schedule")); }
// Lists::somedayMaybe() and State::someday() are separate keys. A translator who changes the term
// here has to change it there too if the words are to agree.
inline QString somedayMaybe() { return text(QStringLiteral("actionMenu.somedayMaybe")); }
inline QString todo() { return text(QStringLiteral("actionMenu.todo")); }
inline QString unfocus() { return text(QStringLiteral("actionMenu.unfocus")); }
} // namespace ActionMenu

namespace Aerospace {
// Functions without arguments return the text exactly as it was looked up. Even "%%" stays two
// signs in them, because turning it into one is the work of fill(), which just the formatted texts
// go through.
inline QString addBlockInstructions() { return text(QStringLiteral("aerospace.addBlockInstructions")); }
inline QString addToConfig() { return text(QStringLiteral("aerospace.addToConfig")); }
inline QString addWindowRules() { return text(QStringLiteral("aerospace.addWindowRules")); }
inline QString balanceWindows() { return text(QStringLiteral("aerospace.balanceWindows")); }
inline QString captureWindowFloats() { return text(QStringLiteral("aerospace.captureWindowFloats")); }
inline QString checkAgain() { return text(QStringLiteral("aerospace.checkAgain")); }
inline QString configFile() { return text(QStringLiteral("aerospace.configFile")); }
inline QString configuration() { return text(QStringLiteral("aerospace.configuration")); }
inline QString copyToClipboard() { return text(QStringLiteral("aerospace.copyToClipboard")); }
// Settings::dontMove() is a different key with a similar name.
inline QString currentDontMove() { return text(QStringLiteral("aerospace.currentDontMove")); }
inline QString defaultWorkspace() { return text(QStringLiteral("aerospace.defaultWorkspace")); }
inline QString enabledButNotRunning() { return text(QStringLiteral("aerospace.enabledButNotRunning")); }
inline QString enableIntegration() { return text(QStringLiteral("aerospace.enableIntegration")); }
inline QString floatCurrent() { return text(QStringLiteral("aerospace.floatCurrent")); }
inline QString floatingWindows() { return text(QStringLiteral("aerospace.floatingWindows")); }
inline QString integration() { return text(QStringLiteral("aerospace.integration")); }
inline QString mainWindowsMoved() { return text(QStringLiteral("aerospace.mainWindowsMoved")); }
inline QString mainWindowTiling() { return text(QStringLiteral("aerospace.mainWindowTiling")); }
// The argument is a text, so the format needs "%@". With "%d" it would go through toLongLong(),
// and a word that is not a number would come out as 0.
inline QString moveAllToWS(const QString &a1) { return format(QStringLiteral("aerospace.moveAllToWS"), {a1}); }
inline QString notDetected() { return text(QStringLiteral("aerospace.notDetected")); }
inline QString openInEditor() { return text(QStringLiteral("aerospace.openInEditor")); }
inline QString quickActions() { return text(QStringLiteral("aerospace.quickActions")); }
inline QString reloadAeroSpace() { return text(QStringLiteral("aerospace.reloadAeroSpace")); }
inline QString running() { return text(QStringLiteral("aerospace.running")); }
inline QString status() { return text(QStringLiteral("aerospace.status")); }
inline QString tileCurrent() { return text(QStringLiteral("aerospace.tileCurrent")); }
inline QString windowBehavior() { return text(QStringLiteral("aerospace.windowBehavior")); }
inline QString windowRules() { return text(QStringLiteral("aerospace.windowRules")); }
// The bare word with no value; workspaceN() below is the one that takes a value.
inline QString workspace() { return text(QStringLiteral("aerospace.workspace")); }
// The argument is a text here as well. Digits such as "3" survive both "%@" and "%d", but anything
// else needs "%@".
inline QString workspaceN(const QString &a1) { return format(QStringLiteral("aerospace.workspaceN"), {a1}); }
} // namespace Aerospace

namespace Agenda {
// A calendar() is also found in Areas, CalendarEvent, Capture, Common and Settings. The group in
// front of the call decides which key is read, so moving a call to another group can change what
// is shown.
inline QString calendar() { return text(QStringLiteral("agenda.calendar")); }
inline QString callsToMake() { return text(QStringLiteral("agenda.callsToMake")); }
inline QString focusProjects() { return text(QStringLiteral("agenda.focusProjects")); }
inline QString freeTime() { return text(QStringLiteral("agenda.freeTime")); }
// The number travels in a QVariant and is read back as a 64-bit value, so large counts are not
// cut. The same format serves 0, 1 and 50; inboxZero() below is a text of its own that a caller
// can show for none.
inline QString inboxCount(qint64 a1) { return format(QStringLiteral("agenda.inboxCount"), {a1}); }
inline QString inboxZero() { return text(QStringLiteral("agenda.inboxZero")); }
// Two texts, filled from left to right. A format with a single placeholder shows the first and
// drops the second without notice, so both placeholders have to be kept in every language.
inline QString loadFailed(const QString & a1, const QString & a2) { return format(QStringLiteral("agenda.loadFailed"), {a1, a2}); }
inline QString moreInTasksView() { return text(QStringLiteral("agenda.moreInTasksView")); }
inline QString needsNext() { return text(QStringLiteral("agenda.needsNext")); }
// Differs from nextActions() below in that it carries the number; the other returns fixed words.
inline QString nextActionCount(qint64 a1) { return format(QStringLiteral("agenda.nextActionCount"), {a1}); }
inline QString nextActions() { return text(QStringLiteral("agenda.nextActions")); }
inline QString nextDay() { return text(QStringLiteral("agenda.nextDay")); }
inline QString noAnswer() { return text(QStringLiteral("agenda.noAnswer")); }
inline QString overdue() { return text(QStringLiteral("agenda.overdue")); }
inline QString previousDay() { return text(QStringLiteral("agenda.previousDay")); }
inline QString stuckProjects() { return text(QStringLiteral("agenda.stuckProjects")); }
// Several groups have a today(), among them Common, Datetime, Home and Nav. They share a name and
// nothing else.
inline QString today() { return text(QStringLiteral("agenda.today")); }
inline QString total() { return text(QStringLiteral("agenda.total")); }
inline QString waitingFor() { return text(QStringLiteral("agenda.waitingFor")); }
} // namespace Agenda

namespace App {
// The program's name is looked up like any other text, so a language table can replace it. The
// command-line output in BuildInfo does not come through here: it prints its own fixed name.
inline QString name() { return text(QStringLiteral("app.name")); }
inline QString shortName() { return text(QStringLiteral("app.shortName")); }
inline QString tagline() { return text(QStringLiteral("app.tagline")); }
} // namespace App

namespace Appearance {
// Nothing in this group takes an argument, so each text is complete as it stands in the table.
inline QString appliesImmediately() { return text(QStringLiteral("appearance.appliesImmediately")); }
inline QString backgrounds() { return text(QStringLiteral("appearance.backgrounds")); }
inline QString chooseTheme() { return text(QStringLiteral("appearance.chooseTheme")); }
inline QString colorTheme() { return text(QStringLiteral("appearance.colorTheme")); }
inline QString dueSoon() { return text(QStringLiteral("appearance.dueSoon")); }
inline QString dueToday() { return text(QStringLiteral("appearance.dueToday")); }
inline QString focus() { return text(QStringLiteral("appearance.focus")); }
inline QString gtdStates() { return text(QStringLiteral("appearance.gtdStates")); }
inline QString overdue() { return text(QStringLiteral("appearance.overdue")); }
inline QString preview() { return text(QStringLiteral("appearance.preview")); }
// primary() and primaryText() are two keys, and secondary and tertiary come in the same pairs. The
// shorter name is not an abbreviation of the longer one.
inline QString primary() { return text(QStringLiteral("appearance.primary")); }
inline QString primaryText() { return text(QStringLiteral("appearance.primaryText")); }
inline QString sampleContext() { return text(QStringLiteral("appearance.sampleContext")); }
inline QString sampleProject() { return text(QStringLiteral("appearance.sampleProject")); }
// sampleTask() and sampleTaskTitle() are easy to confuse. They read different keys, and swapping
// them compiles.
inline QString sampleTask() { return text(QStringLiteral("appearance.sampleTask")); }
inline QString sampleTaskTitle() { return text(QStringLiteral("appearance.sampleTaskTitle")); }
inline QString sampleToday() { return text(QStringLiteral("appearance.sampleToday")); }
inline QString secondary() { return text(QStringLiteral("appearance.secondary")); }
inline QString secondaryText() { return text(QStringLiteral("appearance.secondaryText")); }
inline QString statusIndicators() { return text(QStringLiteral("appearance.statusIndicators")); }
inline QString tertiary() { return text(QStringLiteral("appearance.tertiary")); }
inline QString tertiaryText() { return text(QStringLiteral("appearance.tertiaryText")); }
inline QString textColors() { return text(QStringLiteral("appearance.textColors")); }
inline QString theme() { return text(QStringLiteral("appearance.theme")); }
// Many groups have a title(). Calls need the group in front: with using-directives for two such
// groups, a bare title() would be ambiguous.
inline QString title() { return text(QStringLiteral("appearance.title")); }
} // namespace Appearance

namespace Archive {
// One of three all() functions; Common and References have the others.
inline QString all() { return text(QStringLiteral("archive.all")); }
// empty(), emptyMessage() and noMatches() are three separate texts. None of them looks at a list,
// so the caller decides which one fits.
inline QString empty() { return text(QStringLiteral("archive.empty")); }
inline QString emptyMessage() { return text(QStringLiteral("archive.emptyMessage")); }
inline QString filter() { return text(QStringLiteral("archive.filter")); }
// One format for every count, so its wording has to read well for 1 as well as for many.
inline QString itemCount(qint64 a1) { return format(QStringLiteral("archive.itemCount"), {a1}); }
// Takes no reason, although Agenda::loadFailed() takes two texts. The same function name in
// another group does not promise the same parameters.
inline QString loadFailed() { return text(QStringLiteral("archive.loadFailed")); }
inline QString noMatches() { return text(QStringLiteral("archive.noMatches")); }
inline QString projects() { return text(QStringLiteral("archive.projects")); }
inline QString restore() { return text(QStringLiteral("archive.restore")); }
// The one text in this group with room for a value of type text; its format needs "%@".
inline QString restoreFailed(const QString & a1) { return format(QStringLiteral("archive.restoreFailed"), {a1}); }
inline QString searchArchive() { return text(QStringLiteral("archive.searchArchive")); }
inline QString tasks() { return text(QStringLiteral("archive.tasks")); }
inline QString title() { return text(QStringLiteral("archive.title")); }
} // namespace Archive

namespace Areas {
// Some names here also exist in Home, Projects or Settings, such as noProjectsInArea() and
// editProject(). These read areas. keys, and a correction made here does not reach the others.
inline QString addTask() { return text(QStringLiteral("areas.addTask")); }
inline QString avgPerWeek() { return text(QStringLiteral("areas.avgPerWeek")); }
inline QString calendar() { return text(QStringLiteral("areas.calendar")); }
inline QString completed() { return text(QStringLiteral("areas.completed")); }
// Counted texts in this group get just the number. There is no separate form for one, so 1 and 5
// pass through the same format.
inline QString delegatesCount(qint64 a1) { return format(QStringLiteral("areas.delegatesCount"), {a1}); }
inline QString description() { return text(QStringLiteral("areas.description")); }
inline QString details() { return text(QStringLiteral("areas.details")); }
inline QString editArea() { return text(QStringLiteral("areas.editArea")); }
inline QString editProject() { return text(QStringLiteral("areas.editProject")); }
inline QString evergreenSetting() { return text(QStringLiteral("areas.evergreenSetting")); }
inline QString focusSetting() { return text(QStringLiteral("areas.focusSetting")); }
inline QString iconEmoji() { return text(QStringLiteral("areas.iconEmoji")); }
inline QString linkedCalendars() { return text(QStringLiteral("areas.linkedCalendars")); }
inline QString linkedDelegates() { return text(QStringLiteral("areas.linkedDelegates")); }
inline QString location() { return text(QStringLiteral("areas.location")); }
inline QString manageInDelegatesView() { return text(QStringLiteral("areas.manageInDelegatesView")); }
inline QString name() { return text(QStringLiteral("areas.name")); }
inline QString newProject() { return text(QStringLiteral("areas.newProject")); }
inline QString noCalendarsAvailable() { return text(QStringLiteral("areas.noCalendarsAvailable")); }
inline QString noCalendarsLinked() { return text(QStringLiteral("areas.noCalendarsLinked")); }
inline QString noDelegatesLinked() { return text(QStringLiteral("areas.noDelegatesLinked")); }
inline QString noProjectsInArea() { return text(QStringLiteral("areas.noProjectsInArea")); }
inline QString projectDetails() { return text(QStringLiteral("areas.projectDetails")); }
// Unlike Projects::projectCount(), this does not switch to another text for a single project.
// Focus::projectsCount() has this name too, with its own key.
inline QString projectsCount(qint64 a1) { return format(QStringLiteral("areas.projectsCount"), {a1}); }
inline QString projectWillBeMoved() { return text(QStringLiteral("areas.projectWillBeMoved")); }
// Stands outside the alphabetical order of its neighbours. The order of these functions has no
// effect, as each names its key itself.
inline QString listLoadFailed() { return text(QStringLiteral("areas.listLoadFailed")); }
inline QString selectAnArea() { return text(QStringLiteral("areas.selectAnArea")); }
inline QString settings() { return text(QStringLiteral("areas.settings")); }
// The number is read back as a whole number for "%d"; "%@" would print the same digits.
inline QString standaloneTasksCount(qint64 a1) { return format(QStringLiteral("areas.standaloneTasksCount"), {a1}); }
// A format that leaves out the placeholder would still be accepted, and the number would then
// simply not appear.
inline QString velocity(qint64 a1) { return format(QStringLiteral("areas.velocity"), {a1}); }
} // namespace Areas

namespace CalendarEvent {
// The group is CalendarEvent but its keys begin with calendarEvent. in lower case. English keys
// are matched with upper and lower case kept apart, so the first letter matters when a key is
// added.
inline QString addNotes() { return text(QStringLiteral("calendarEvent.addNotes")); }
// Datetime::allDay() and Home::allDay() are separate keys for the same two words.
inline QString allDay() { return text(QStringLiteral("calendarEvent.allDay")); }
inline QString calendar() { return text(QStringLiteral("calendarEvent.calendar")); }
// A fixed text with no place for a reason. Scheduler::eventFailed() and TaskEditor::eventFailed()
// are the ones that accept one.
inline QString createFailed() { return text(QStringLiteral("calendarEvent.createFailed")); }
inline QString dateTime() { return text(QStringLiteral("calendarEvent.dateTime")); }
inline QString emailAddresses() { return text(QStringLiteral("calendarEvent.emailAddresses")); }
inline QString end() { return text(QStringLiteral("calendarEvent.end")); }
inline QString eventDetails() { return text(QStringLiteral("calendarEvent.eventDetails")); }
inline QString invitees() { return text(QStringLiteral("calendarEvent.invitees")); }
inline QString newEvent() { return text(QStringLiteral("calendarEvent.newEvent")); }
inline QString notesOptional() { return text(QStringLiteral("calendarEvent.notesOptional")); }
inline QString selectCalendar() { return text(QStringLiteral("calendarEvent.selectCalendar")); }
inline QString start() { return text(QStringLiteral("calendarEvent.start")); }
} // namespace CalendarEvent

namespace Capture {
// The largest part of this group is fixed texts; addedToCalendar() and tasksCaptured() are the two
// that take a value.
inline QString addAnother() { return text(QStringLiteral("capture.addAnother")); }
inline QString addMoreTooltip() { return text(QStringLiteral("capture.addMoreTooltip")); }
inline QString addNextActionHint() { return text(QStringLiteral("capture.addNextActionHint")); }
inline QString addTag() { return text(QStringLiteral("capture.addTag")); }
inline QString addToFocus() { return text(QStringLiteral("capture.addToFocus")); }
// The text is taken by value here, where other functions take a reference. QString shares its
// contents between copies, so this costs no copy of the characters.
inline QString addedToCalendar(QString a1) { return format(QStringLiteral("capture.addedToCalendar"), {a1}); }
inline QString advancedOptions() { return text(QStringLiteral("capture.advancedOptions")); }
inline QString areaOfFocus() { return text(QStringLiteral("capture.areaOfFocus")); }
inline QString buildProject() { return text(QStringLiteral("capture.buildProject")); }
inline QString calendar() { return text(QStringLiteral("capture.calendar")); }
inline QString calendarEventCreated() { return text(QStringLiteral("capture.calendarEventCreated")); }
inline QString cancel() { return text(QStringLiteral("capture.cancel")); }
inline QString capture() { return text(QStringLiteral("capture.capture")); }
inline QString captureAndAddMore() { return text(QStringLiteral("capture.captureAndAddMore")); }
inline QString create() { return text(QStringLiteral("capture.create")); }
inline QString createCalendarEvent() { return text(QStringLiteral("capture.createCalendarEvent")); }
// The key is capture.date.none: a further dot in a key becomes a capital letter in the function
// name. When searching for this key, the function name will not find it.
inline QString dateNone() { return text(QStringLiteral("capture.date.none")); }
inline QString dates() { return text(QStringLiteral("capture.dates")); }
inline QString defer() { return text(QStringLiteral("capture.defer")); }
inline QString description() { return text(QStringLiteral("capture.description")); }
inline QString due() { return text(QStringLiteral("capture.due")); }
// The bare word; the three functions below are complete choices and do not build on it.
inline QString duration() { return text(QStringLiteral("capture.duration")); }
// Each length is a fixed text of its own and not a number put into a format. Another length
// therefore needs a new key and a new function.
inline QString duration1h() { return text(QStringLiteral("capture.duration1h")); }
inline QString duration2h() { return text(QStringLiteral("capture.duration2h")); }
inline QString duration30m() { return text(QStringLiteral("capture.duration30m")); }
inline QString editProject() { return text(QStringLiteral("capture.editProject")); }
inline QString editTask() { return text(QStringLiteral("capture.editTask")); }
inline QString effort() { return text(QStringLiteral("capture.effort")); }
inline QString evergreen() { return text(QStringLiteral("capture.evergreen")); }
inline QString evergreenProject() { return text(QStringLiteral("capture.evergreenProject")); }
inline QString focus() { return text(QStringLiteral("capture.focus")); }
inline QString horizonAlignment() { return text(QStringLiteral("capture.horizonAlignment")); }
inline QString inboxQuickCapture() { return text(QStringLiteral("capture.inboxQuickCapture")); }
inline QString newProject() { return text(QStringLiteral("capture.newProject")); }
inline QString newProjectTooltip() { return text(QStringLiteral("capture.newProjectTooltip")); }
inline QString newTag() { return text(QStringLiteral("capture.newTag")); }
// For exactly one task, with no number to fill. tasksCaptured() does not come here by itself:
// called with 1 it fills 1 into its own format, so the caller has to choose.
inline QString oneTaskCaptured() { return text(QStringLiteral("capture.oneTaskCaptured")); }
inline QString ongoingNeverCompletes() { return text(QStringLiteral("capture.ongoingNeverCompletes")); }
inline QString outcomeLabel() { return text(QStringLiteral("capture.outcomeLabel")); }
inline QString project() { return text(QStringLiteral("capture.project")); }
inline QString projectName() { return text(QStringLiteral("capture.projectName")); }
// This text and projectUnanswered() below are separate, and neither takes a reason.
// taskNotCreated() and taskUnanswered() form the same pair for tasks.
inline QString projectNotCreated() { return text(QStringLiteral("capture.projectNotCreated")); }
inline QString projectUnanswered() { return text(QStringLiteral("capture.projectUnanswered")); }
// projectTitle() and projectName() are two keys in this group; Placeholder::projectTitle() is a
// third.
inline QString projectTitle() { return text(QStringLiteral("capture.projectTitle")); }
inline QString repeat() { return text(QStringLiteral("capture.repeat")); }
inline QString save() { return text(QStringLiteral("capture.save")); }
inline QString scheduledField() { return text(QStringLiteral("capture.scheduledField")); }
inline QString select() { return text(QStringLiteral("capture.select")); }
inline QString selectProject() { return text(QStringLiteral("capture.selectProject")); }
inline QString state() { return text(QStringLiteral("capture.state")); }
inline QString successfulOutcome() { return text(QStringLiteral("capture.successfulOutcome")); }
inline QString tags() { return text(QStringLiteral("capture.tags")); }
inline QString tagsCommaSeparated() { return text(QStringLiteral("capture.tagsCommaSeparated")); }
// Belongs with taskUnanswered() in the way projectNotCreated() belongs with projectUnanswered().
// The caller tells the two outcomes apart; nothing here does.
inline QString taskNotCreated() { return text(QStringLiteral("capture.taskNotCreated")); }
inline QString taskUnanswered() { return text(QStringLiteral("capture.taskUnanswered")); }
inline QString taskTitle() { return text(QStringLiteral("capture.taskTitle")); }
// The counterpart of oneTaskCaptured(). The count goes in as it is, so 0 is shown as 0.
inline QString tasksCaptured(qint64 count) { return format(QStringLiteral("capture.tasksCaptured"), {count}); }
inline QString time() { return text(QStringLiteral("capture.time")); }
inline QString title() { return text(QStringLiteral("capture.title")); }
inline QString typeNewTagBelow() { return text(QStringLiteral("capture.typeNewTagBelow")); }
inline QString waitingForWhom() { return text(QStringLiteral("capture.waitingForWhom")); }
inline QString whatDoneLooksLike() { return text(QStringLiteral("capture.whatDoneLooksLike")); }
inline QString whatGoalSupports() { return text(QStringLiteral("capture.whatGoalSupports")); }
inline QString whatNeedsDone() { return text(QStringLiteral("capture.whatNeedsDone")); }
} // namespace Capture

namespace Checklist {
// Two ways of filling are mixed in this group: createRefused() uses QString::arg(), while the
// other texts with a value use format(). Check the function before writing a placeholder into a
// text.
inline QString addContextField() { return text(QStringLiteral("checklist.addContextField")); }
// archive(), archived() and unarchive() are three keys. None of them depends on the state of a
// checklist, so the caller picks.
inline QString archive() { return text(QStringLiteral("checklist.archive")); }
inline QString archived() { return text(QStringLiteral("checklist.archived")); }
inline QString branches() { return text(QStringLiteral("checklist.branches")); }
inline QString chooseChecklist() { return text(QStringLiteral("checklist.chooseChecklist")); }
inline QString chooseProject() { return text(QStringLiteral("checklist.chooseProject")); }
// Has no place for a reason, like createFailed() and toggleFailed() in this group.
inline QString completeFailed() { return text(QStringLiteral("checklist.completeFailed")); }
inline QString completeProjectHint() { return text(QStringLiteral("checklist.completeProjectHint")); }
inline QString completeRun() { return text(QStringLiteral("checklist.completeRun")); }
inline QString contextFields() { return text(QStringLiteral("checklist.contextFields")); }
inline QString contextKey() { return text(QStringLiteral("checklist.contextKey")); }
inline QString contextValue() { return text(QStringLiteral("checklist.contextValue")); }
inline QString continueLater() { return text(QStringLiteral("checklist.continueLater")); }
// The version without a reason. createRefused() below is for a caller that has one to show.
inline QString createFailed() { return text(QStringLiteral("checklist.createFailed")); }
inline QString createRefused(const QString &reason)
{
    // The marker has to be "%1" in every language. A "%@" would stay on screen and the reason
    // would be lost, because arg() knows numbered markers alone. A "%1" inside the reason itself
    // is left as it is.
    return text(QStringLiteral("checklist.createRefused")).arg(reason);
}
inline QString createInstructions() { return text(QStringLiteral("checklist.createInstructions")); }
inline QString createProject() { return text(QStringLiteral("checklist.createProject")); }
inline QString createProjectTitle() { return text(QStringLiteral("checklist.createProjectTitle")); }
inline QString deleteChecklistHelp() { return text(QStringLiteral("checklist.deleteChecklistHelp")); }
inline QString deleteConfirmTitle() { return text(QStringLiteral("checklist.deleteConfirmTitle")); }
inline QString dynamic() { return text(QStringLiteral("checklist.dynamic")); }
inline QString editChecklistHelp() { return text(QStringLiteral("checklist.editChecklistHelp")); }
inline QString failedToLoad() { return text(QStringLiteral("checklist.failedToLoad")); }
inline QString history() { return text(QStringLiteral("checklist.history")); }
inline QString importChecklist() { return text(QStringLiteral("checklist.importChecklist")); }
// Goes through format(), so it needs "%@" where createRefused() above needs "%1". importNoAnswer()
// is the fixed text for a caller that has no reason to pass.
inline QString importFailed(const QString &reason) { return format(QStringLiteral("checklist.importFailed"), {reason}); }
inline QString importFromProject() { return text(QStringLiteral("checklist.importFromProject")); }
inline QString importNoAnswer() { return text(QStringLiteral("checklist.importNoAnswer")); }
inline QString importTitle() { return text(QStringLiteral("checklist.importTitle")); }
inline QString includeOptional() { return text(QStringLiteral("checklist.includeOptional")); }
inline QString initialOnly() { return text(QStringLiteral("checklist.initialOnly")); }
inline QString items() { return text(QStringLiteral("checklist.items")); }
inline QString loading() { return text(QStringLiteral("checklist.loading")); }
inline QString noBranches() { return text(QStringLiteral("checklist.noBranches")); }
inline QString noChecklists() { return text(QStringLiteral("checklist.noChecklists")); }
inline QString noCompletedProjects() { return text(QStringLiteral("checklist.noCompletedProjects")); }
inline QString noHistory() { return text(QStringLiteral("checklist.noHistory")); }
inline QString open() { return text(QStringLiteral("checklist.open")); }
inline QString openInEditor() { return text(QStringLiteral("checklist.openInEditor")); }
inline QString optional() { return text(QStringLiteral("checklist.optional")); }
// The number is all that is passed, so the noun and its plural have to be part of the text.
inline QString outcomesCount(qint64 count) { return format(QStringLiteral("checklist.outcomesCount"), {count}); }
inline QString previewLoading() { return text(QStringLiteral("checklist.previewLoading")); }
inline QString repeatable() { return text(QStringLiteral("checklist.repeatable")); }
inline QString runChecklist() { return text(QStringLiteral("checklist.runChecklist")); }
inline QString runChecklistHelp() { return text(QStringLiteral("checklist.runChecklistHelp")); }
// The finished number comes first and the total second: "%d/%d" with 2 and 5 would give "2/5".
// Placeholders are filled strictly in order and carry no numbers, so a language that names the
// total first would show the two values swapped.
inline QString runProgress(qint64 done, qint64 total) { return format(QStringLiteral("checklist.runProgress"), {done, total}); }
// The moment arrives as finished text. How the date or time is written is settled by the caller
// before this is called.
inline QString runStarted(const QString &when) { return format(QStringLiteral("checklist.runStarted"), {when}); }
inline QString settings() { return text(QStringLiteral("checklist.settings")); }
inline QString showArchived() { return text(QStringLiteral("checklist.showArchived")); }
inline QString skipped() { return text(QStringLiteral("checklist.skipped")); }
inline QString slug() { return text(QStringLiteral("checklist.slug")); }
inline QString title() { return text(QStringLiteral("checklist.title")); }
inline QString toggleFailed() { return text(QStringLiteral("checklist.toggleFailed")); }
// Same pattern as importFailed(), with the reason as a text for "%@". toggleFailed() above is the
// form without one.
inline QString toggleRefused(const QString &reason) { return format(QStringLiteral("checklist.toggleRefused"), {reason}); }
inline QString unarchive() { return text(QStringLiteral("checklist.unarchive")); }
inline QString withBranches() { return text(QStringLiteral("checklist.withBranches")); }
} // namespace Checklist

namespace Common {
// These words stand by themselves and are no reserve for the other groups. When action.add is in
// no table, the user sees action.add and not the text of common.add.
inline QString add() { return text(QStringLiteral("common.add")); }
inline QString all() { return text(QStringLiteral("common.all")); }
inline QString apply() { return text(QStringLiteral("common.apply")); }
inline QString area() { return text(QStringLiteral("common.area")); }
inline QString back() { return text(QStringLiteral("common.back")); }
inline QString browse() { return text(QStringLiteral("common.browse")); }
inline QString calendar() { return text(QStringLiteral("common.calendar")); }
inline QString cancel() { return text(QStringLiteral("common.cancel")); }
inline QString clear() { return text(QStringLiteral("common.clear")); }
inline QString close() { return text(QStringLiteral("common.close")); }
// The underscore avoids the C++ keyword continue; the key is common.continue.
// Onboarding::continue_() reads onboarding.continue.
inline QString continue_() { return text(QStringLiteral("common.continue")); }
inline QString create() { return text(QStringLiteral("common.create")); }
// Home::scheduleDeferUntil() is a separate, longer-named key.
inline QString deferUntil() { return text(QStringLiteral("common.deferUntil")); }
inline QString delete_() { return text(QStringLiteral("common.delete")); }
inline QString description() { return text(QStringLiteral("common.description")); }
inline QString directoryExists() { return text(QStringLiteral("common.directoryExists")); }
// done() is found in Lists, Repeat and State as well. Take the one that belongs to the place where
// it is shown, since a translation may need another word in each.
inline QString done() { return text(QStringLiteral("common.done")); }
inline QString due() { return text(QStringLiteral("common.due")); }
inline QString edit() { return text(QStringLiteral("common.edit")); }
inline QString email() { return text(QStringLiteral("common.email")); }
inline QString focus() { return text(QStringLiteral("common.focus")); }
inline QString info() { return text(QStringLiteral("common.info")); }
inline QString items() { return text(QStringLiteral("common.items")); }
inline QString location() { return text(QStringLiteral("common.location")); }
inline QString name() { return text(QStringLiteral("common.name")); }
// A text to show for no choice. It is not an empty string, so testing it with isEmpty() says
// nothing about whether something was chosen.
inline QString none() { return text(QStringLiteral("common.none")); }
inline QString ok() { return text(QStringLiteral("common.ok")); }
inline QString outcome() { return text(QStringLiteral("common.outcome")); }
// project() is declared in nine groups or so under this name; the key always begins with the
// group's own word.
inline QString project() { return text(QStringLiteral("common.project")); }
inline QString refresh() { return text(QStringLiteral("common.refresh")); }
inline QString reset() { return text(QStringLiteral("common.reset")); }
inline QString save() { return text(QStringLiteral("common.save")); }
inline QString schedule() { return text(QStringLiteral("common.schedule")); }
inline QString select() { return text(QStringLiteral("common.select")); }
inline QString state() { return text(QStringLiteral("common.state")); }
inline QString time() { return text(QStringLiteral("common.time")); }
inline QString title() { return text(QStringLiteral("common.title")); }
inline QString today() { return text(QStringLiteral("common.today")); }
// Lists::waitingFor() and Agenda::waitingFor() are separate keys, and State::waiting() is a third
// term to keep in step.
inline QString waitingFor() { return text(QStringLiteral("common.waitingFor")); }
inline QString willBeCreated() { return text(QStringLiteral("common.willBeCreated")); }
} // namespace Common

namespace Contacts {
// The hint and the search texts are fixed; unavailable() at the end of the group is the one that
// accepts a value.
inline QString accessHint() { return text(QStringLiteral("contacts.accessHint")); }
inline QString noContactsFound() { return text(QStringLiteral("contacts.noContactsFound")); }
inline QString searchContacts() { return text(QStringLiteral("contacts.searchContacts")); }
// The argument is put in as it is. An empty one leaves a gap where the placeholder stood and
// nothing else, so the sentence should still read without it.
inline QString unavailable(const QString &a1) { return format(QStringLiteral("contacts.unavailable"), {a1}); }
} // namespace Contacts

namespace ContextMenu {
// addFocus() and removeFocus() below are opposites that the caller chooses between. TaskDetail has
// setFocus() and removeFocus() with keys of their own.
inline QString addFocus() { return text(QStringLiteral("contextMenu.addFocus")); }
inline QString addTask() { return text(QStringLiteral("contextMenu.addTask")); }
inline QString addTaskWithDetails() { return text(QStringLiteral("contextMenu.addTaskWithDetails")); }
// archive() and archiveProject() are separate, as are delete_() and deleteProject(), editTask()
// and editProject().
inline QString archive() { return text(QStringLiteral("contextMenu.archive")); }
inline QString archiveProject() { return text(QStringLiteral("contextMenu.archiveProject")); }
inline QString buildProjectFromTask() { return text(QStringLiteral("contextMenu.buildProjectFromTask")); }
inline QString changeState() { return text(QStringLiteral("contextMenu.changeState")); }
inline QString clearSchedule() { return text(QStringLiteral("contextMenu.clearSchedule")); }
inline QString deferStart() { return text(QStringLiteral("contextMenu.deferStart")); }
inline QString delete_() { return text(QStringLiteral("contextMenu.delete")); }
// The argument is copied into the result and not searched again, because fill() reads through the
// format alone. A title such as "Save %d copies" therefore comes out unchanged.
inline QString deleteConfirmMessage(const QString &a1) { return format(QStringLiteral("contextMenu.deleteConfirmMessage"), {a1}); }
// The title takes no argument, so whatever names the entry has to be in the message above.
inline QString deleteConfirmTitle() { return text(QStringLiteral("contextMenu.deleteConfirmTitle")); }
inline QString deleteProject() { return text(QStringLiteral("contextMenu.deleteProject")); }
inline QString dueDeadline() { return text(QStringLiteral("contextMenu.dueDeadline")); }
// Just words: no date is worked out here. The caller has to make sure that the date it sets
// matches what the text says.
inline QString dueInOneWeek() { return text(QStringLiteral("contextMenu.dueInOneWeek")); }
inline QString dueToday() { return text(QStringLiteral("contextMenu.dueToday")); }
inline QString editProject() { return text(QStringLiteral("contextMenu.editProject")); }
inline QString editTask() { return text(QStringLiteral("contextMenu.editTask")); }
// markComplete() and markIncomplete() are two fixed texts; which one applies depends on a state
// the caller holds.
inline QString markComplete() { return text(QStringLiteral("contextMenu.markComplete")); }
inline QString markIncomplete() { return text(QStringLiteral("contextMenu.markIncomplete")); }
inline QString moveTo() { return text(QStringLiteral("contextMenu.moveTo")); }
inline QString moveToArea() { return text(QStringLiteral("contextMenu.moveToArea")); }
inline QString moveToProject() { return text(QStringLiteral("contextMenu.moveToProject")); }
inline QString openInEditor() { return text(QStringLiteral("contextMenu.openInEditor")); }
// The argument needs "%@" in the text. In Qt menus an ampersand marks the shortcut letter, and one
// inside the argument is passed on as it is.
inline QString openLink(const QString &a1) { return format(QStringLiteral("contextMenu.openLink"), {a1}); }
// A fixed text with its "one" built in; there is no function here that takes a number of months or
// weeks.
inline QString plusOneMonth() { return text(QStringLiteral("contextMenu.plusOneMonth")); }
inline QString plusOneWeek() { return text(QStringLiteral("contextMenu.plusOneWeek")); }
inline QString project() { return text(QStringLiteral("contextMenu.project")); }
inline QString quickAddTask() { return text(QStringLiteral("contextMenu.quickAddTask")); }
inline QString quickSchedule() { return text(QStringLiteral("contextMenu.quickSchedule")); }
inline QString removeFocus() { return text(QStringLiteral("contextMenu.removeFocus")); }
inline QString schedule() { return text(QStringLiteral("contextMenu.schedule")); }
inline QString setState() { return text(QStringLiteral("contextMenu.setState")); }
inline QString today() { return text(QStringLiteral("contextMenu.today")); }
inline QString tomorrow() { return text(QStringLiteral("contextMenu.tomorrow")); }
inline QString viewAllTasks() { return text(QStringLiteral("contextMenu.viewAllTasks")); }
// The four texts form two pairs, writeFailed and writeUnanswered, each with a message and a title.
// Take both from the same pair, or the heading and the message will tell different stories.
inline QString writeFailedMessage() { return text(QStringLiteral("contextMenu.writeFailedMessage")); }
inline QString writeFailedTitle() { return text(QStringLiteral("contextMenu.writeFailedTitle")); }
inline QString writeUnansweredMessage() { return text(QStringLiteral("contextMenu.writeUnansweredMessage")); }
inline QString writeUnansweredTitle() { return text(QStringLiteral("contextMenu.writeUnansweredTitle")); }
} // namespace ContextMenu

namespace Daemon {
// The first group of texts here has one form for a single entry and one for several. All the
// arguments except one are texts of the same type, so the compiler does not notice two that are
// swapped.
inline QString entryInBothMessage(const QString &a1, const QString &a2) { return format(QStringLiteral("daemon.entryInBothMessage"), {a1, a2}); }
inline QString entryInBothTitle(const QString &a1, const QString &a2) { return format(QStringLiteral("daemon.entryInBothTitle"), {a1, a2}); }
// Takes three texts where entryInBothMessage() takes two. The first placeholder gets the first
// argument, and so on, so a text copied from the shorter form would drop the last one.
inline QString entryInBothNamedMessage(const QString &a1, const QString &a2, const QString &a3) { return format(QStringLiteral("daemon.entryInBothNamedMessage"), {a1, a2, a3}); }
// The count is an int here and a qint64 elsewhere. That makes no difference to the filling, since
// toLongLong() reads either.
inline QString entriesInBothTitle(int a1) { return format(QStringLiteral("daemon.entriesInBothTitle"), {a1}); }
// Has room for one text alone. A caller with several entries to report has to join them into one
// string first.
inline QString entriesInBothMessage(const QString &a1) { return format(QStringLiteral("daemon.entriesInBothMessage"), {a1}); }
// Three texts in a fixed order. The result has no line break of its own unless the looked-up text
// contains one.
inline QString entryInBothLine(const QString &a1, const QString &a2, const QString &a3) { return format(QStringLiteral("daemon.entryInBothLine"), {a1, a2, a3}); }
// The message takes two texts and its title, the next function, takes one.
inline QString gaveUpMessage(const QString &a1, const QString &a2) { return format(QStringLiteral("daemon.gaveUpMessage"), {a1, a2}); }
inline QString gaveUpTitle(const QString &a1) { return format(QStringLiteral("daemon.gaveUpTitle"), {a1}); }
// Built like the gaveUp pair above: two texts for the message, one for the title.
inline QString lateWriteKeptMessage(const QString &a1, const QString &a2) { return format(QStringLiteral("daemon.lateWriteKeptMessage"), {a1, a2}); }
inline QString lateWriteKeptTitle(const QString &a1) { return format(QStringLiteral("daemon.lateWriteKeptTitle"), {a1}); }
inline QString startAgain() { return text(QStringLiteral("daemon.startAgain")); }
// Four texts, the longest list of arguments in this header. A format with fewer than four
// placeholders loses the last ones silently, and one with more repeats the fourth.
inline QString wouldNotStartMessage(const QString &a1, const QString &a2, const QString &a3, const QString &a4) { return format(QStringLiteral("daemon.wouldNotStartMessage"), {a1, a2, a3, a4}); }
// Three texts, one fewer than the message above. The two formats cannot be exchanged without
// changing the number of placeholders.
inline QString wouldNotStartLine(const QString &a1, const QString &a2, const QString &a3) { return format(QStringLiteral("daemon.wouldNotStartLine"), {a1, a2, a3}); }
inline QString wouldNotStartTitle(const QString &a1) { return format(QStringLiteral("daemon.wouldNotStartTitle"), {a1}); }
} // namespace Daemon

namespace Datetime {
// The units come in pairs, one and many: day and days, month and months, week and weeks, year and
// years. They hold no number, and the choice between the two lies with the caller. DateText reads
// further keys with the same prefix, such as datetime.dayMonth, straight through text(), so a
// search for unused keys has to look there too.
inline QString allDay() { return text(QStringLiteral("datetime.allDay")); }
inline QString day() { return text(QStringLiteral("datetime.day")); }
inline QString days() { return text(QStringLiteral("datetime.days")); }
// lastWeek(), nextWeek() and thisWeek() are fixed phrases. Where a week begins is not decided
// here.
inline QString lastWeek() { return text(QStringLiteral("datetime.lastWeek")); }
inline QString month() { return text(QStringLiteral("datetime.month")); }
inline QString months() { return text(QStringLiteral("datetime.months")); }
inline QString nextWeek() { return text(QStringLiteral("datetime.nextWeek")); }
inline QString thisWeek() { return text(QStringLiteral("datetime.thisWeek")); }
inline QString today() { return text(QStringLiteral("datetime.today")); }
inline QString week() { return text(QStringLiteral("datetime.week")); }
inline QString weeks() { return text(QStringLiteral("datetime.weeks")); }
inline QString year() { return text(QStringLiteral("datetime.year")); }
inline QString years() { return text(QStringLiteral("datetime.years")); }
} // namespace Datetime

namespace Delegates {
// Linking and adding mail folders have separate keys, and linkEmailFolder() exists in Email and
// Projects too.
inline QString addEmailFolder() { return text(QStringLiteral("delegates.addEmailFolder")); }
inline QString areas() { return text(QStringLiteral("delegates.areas")); }
inline QString basicInfo() { return text(QStringLiteral("delegates.basicInfo")); }
inline QString cancel() { return text(QStringLiteral("delegates.cancel")); }
// The four capacity texts stand in alphabetical order, not in order of size. Read as a scale they
// run low, medium, high, very high.
inline QString capacityHigh() { return text(QStringLiteral("delegates.capacityHigh")); }
inline QString capacityLow() { return text(QStringLiteral("delegates.capacityLow")); }
inline QString capacityMedium() { return text(QStringLiteral("delegates.capacityMedium")); }
inline QString capacityVeryHigh() { return text(QStringLiteral("delegates.capacityVeryHigh")); }
// completeFailed(), deleteFailed() and saveFailed() each take one text. The groups TaskEditor and
// Settings have a saveFailed() without any, so a call moved between groups may not compile.
inline QString completeFailed(const QString &a1) { return format(QStringLiteral("delegates.completeFailed"), {a1}); }
inline QString confirmDelete() { return text(QStringLiteral("delegates.confirmDelete")); }
inline QString create() { return text(QStringLiteral("delegates.create")); }
inline QString delegate() { return text(QStringLiteral("delegates.delegate")); }
inline QString deleteDelegate() { return text(QStringLiteral("delegates.deleteDelegate")); }
inline QString deleteFailed(const QString &a1) { return format(QStringLiteral("delegates.deleteFailed"), {a1}); }
inline QString doubleClickToEdit() { return text(QStringLiteral("delegates.doubleClickToEdit")); }
inline QString editDelegate() { return text(QStringLiteral("delegates.editDelegate")); }
// The longer name is the one that takes an argument; editDelegate() above is a fixed text.
// Settings::editDelegateTitle() takes an argument as well and reads another key.
inline QString editDelegateSheet(const QString &a1) { return format(QStringLiteral("delegates.editDelegateSheet"), {a1}); }
inline QString emailFolders() { return text(QStringLiteral("delegates.emailFolders")); }
inline QString linkedProjects() { return text(QStringLiteral("delegates.linkedProjects")); }
inline QString linkEmailFolder() { return text(QStringLiteral("delegates.linkEmailFolder")); }
inline QString mailUnavailable() { return text(QStringLiteral("delegates.mailUnavailable")); }
inline QString markDone() { return text(QStringLiteral("delegates.markDone")); }
// nameRequired() is separate from name(); the second cannot be made from the first in every
// language.
inline QString name() { return text(QStringLiteral("delegates.name")); }
inline QString nameRequired() { return text(QStringLiteral("delegates.nameRequired")); }
inline QString newDelegate() { return text(QStringLiteral("delegates.newDelegate")); }
inline QString noArea() { return text(QStringLiteral("delegates.noArea")); }
inline QString noEmailFoldersLinked() { return text(QStringLiteral("delegates.noEmailFoldersLinked")); }
inline QString noProjectsAvailable() { return text(QStringLiteral("delegates.noProjectsAvailable")); }
inline QString notes() { return text(QStringLiteral("delegates.notes")); }
inline QString ownedProjects() { return text(QStringLiteral("delegates.ownedProjects")); }
inline QString primaryArea() { return text(QStringLiteral("delegates.primaryArea")); }
inline QString projects() { return text(QStringLiteral("delegates.projects")); }
// Two numbers in a row, the projects first and the unread second. Both are plain integers, so a
// swapped call compiles and shows wrong figures: 4 and 9 have to arrive in that order.
inline QString projectsAndUnread(qint64 a1, qint64 a2) { return format(QStringLiteral("delegates.projectsAndUnread"), {a1, a2}); }
inline QString removeFromDelegate() { return text(QStringLiteral("delegates.removeFromDelegate")); }
inline QString reschedule() { return text(QStringLiteral("delegates.reschedule")); }
// The reason is passed in as a finished text, so it appears in whatever language it was written
// in.
inline QString saveFailed(const QString &a1) { return format(QStringLiteral("delegates.saveFailed"), {a1}); }
inline QString selectDelegate() { return text(QStringLiteral("delegates.selectDelegate")); }
inline QString tasks() { return text(QStringLiteral("delegates.tasks")); }
inline QString totalItems() { return text(QStringLiteral("delegates.totalItems")); }
inline QString unread() { return text(QStringLiteral("delegates.unread")); }
inline QString workloadStatus() { return text(QStringLiteral("delegates.workloadStatus")); }
} // namespace Delegates

namespace Email {
// The capitals in addIMAPAccountsHint are part of the key. "addImapAccountsHint" would be another
// key, and the user would see it instead of the text.
inline QString addIMAPAccountsHint() { return text(QStringLiteral("email.addIMAPAccountsHint")); }
inline QString linkEmailFolder() { return text(QStringLiteral("email.linkEmailFolder")); }
inline QString loadingIMAPMailboxes() { return text(QStringLiteral("email.loadingIMAPMailboxes")); }
inline QString noIMAPAccounts() { return text(QStringLiteral("email.noIMAPAccounts")); }
} // namespace Email

namespace Error {
// Message, title and settings text for a failed editor are three keys, and the message alone
// accepts a value.
inline QString appleScriptUnavailable() { return text(QStringLiteral("error.appleScriptUnavailable")); }
// The argument has to be a text for "%@". The title does not repeat it, so the message has to name
// what failed.
inline QString editorFailedMessage(const QString &a1) { return format(QStringLiteral("error.editorFailedMessage"), {a1}); }
inline QString editorFailedSettings() { return text(QStringLiteral("error.editorFailedSettings")); }
inline QString editorFailedTitle() { return text(QStringLiteral("error.editorFailedTitle")); }
inline QString taskNotFound() { return text(QStringLiteral("error.taskNotFound")); }
} // namespace Error

namespace Filter {
// calendarFilters(), calendars() and filterOptions() are separate captions and hold no filter
// values.
inline QString calendarFilters() { return text(QStringLiteral("filter.calendarFilters")); }
inline QString calendars() { return text(QStringLiteral("filter.calendars")); }
// Meant to be given a number. showingAllCalendars() below is a fixed text, and this function does
// not switch to it for any count, not even 0.
inline QString calendarsSelected(qint64 a1) { return format(QStringLiteral("filter.calendarsSelected"), {a1}); }
// every() and from() exist in Scheduler too. They are looked up word by word, and joining them
// into a sentence is up to the caller.
inline QString every() { return text(QStringLiteral("filter.every")); }
inline QString filterOptions() { return text(QStringLiteral("filter.filterOptions")); }
inline QString from() { return text(QStringLiteral("filter.from")); }
inline QString on() { return text(QStringLiteral("filter.on")); }
inline QString quickFilters() { return text(QStringLiteral("filter.quickFilters")); }
inline QString repeat() { return text(QStringLiteral("filter.repeat")); }
inline QString showingAllCalendars() { return text(QStringLiteral("filter.showingAllCalendars")); }
inline QString timeRange() { return text(QStringLiteral("filter.timeRange")); }
} // namespace Filter

namespace Focus {
// The heading carries its count, so it has to be asked for again when the number changes.
// tasksSection() is built in the same way.
inline QString areasSection(qint64 a1) { return format(QStringLiteral("focus.areasSection"), {a1}); }
// One text for "%@"; loadFailed() below takes none.
inline QString changeFailed(const QString & a1) { return format(QStringLiteral("focus.changeFailed"), {a1}); }
inline QString loadFailed() { return text(QStringLiteral("focus.loadFailed")); }
inline QString markAsFocusHint() { return text(QStringLiteral("focus.markAsFocusHint")); }
inline QString noFocusItems() { return text(QStringLiteral("focus.noFocusItems")); }
// Two numbers in order. With 3 and 8, a text "%d of %d" would give "3 of 8", and the text alone
// decides what stands between them.
inline QString progressCount(qint64 a1, qint64 a2) { return format(QStringLiteral("focus.progressCount"), {a1, a2}); }
// The projects go in first and the tasks second. Neither number has its own singular, so a text
// for 1 and 1 has to get by with the same words.
inline QString projectsAndTasks(qint64 a1, qint64 a2) { return format(QStringLiteral("focus.projectsAndTasks"), {a1, a2}); }
inline QString projectsCount(qint64 a1) { return format(QStringLiteral("focus.projectsCount"), {a1}); }
inline QString removeFromFocus() { return text(QStringLiteral("focus.removeFromFocus")); }
inline QString tasksSection(qint64 a1) { return format(QStringLiteral("focus.tasksSection"), {a1}); }
inline QString title() { return text(QStringLiteral("focus.title")); }
} // namespace Focus

namespace Home {
// The texts of this group cover several questions and headings. Where one of them is a whole
// question, such as whatIsIt(), its punctuation belongs in the table and not in the caller.
inline QString actionType() { return text(QStringLiteral("home.actionType")); }
inline QString activeProjects() { return text(QStringLiteral("home.activeProjects")); }
// The age arrives as finished text, so its unit and plural are settled before this call. The
// format decides just what stands around it.
inline QString addedAgo(const QString &a1) { return format(QStringLiteral("home.addedAgo"), {a1}); }
inline QString allCaughtUp() { return text(QStringLiteral("home.allCaughtUp")); }
inline QString allDay() { return text(QStringLiteral("home.allDay")); }
inline QString allInboxesClear() { return text(QStringLiteral("home.allInboxesClear")); }
inline QString areaOfFocus() { return text(QStringLiteral("home.areaOfFocus")); }
inline QString areaRequired() { return text(QStringLiteral("home.areaRequired")); }
inline QString cancel() { return text(QStringLiteral("home.cancel")); }
inline QString chooseFromSidebar() { return text(QStringLiteral("home.chooseFromSidebar")); }
inline QString clarify() { return text(QStringLiteral("home.clarify")); }
// Has no place for a reason, unlike the failure texts in Delegates.
inline QString clarifyFailed() { return text(QStringLiteral("home.clarifyFailed")); }
inline QString clarifyTask() { return text(QStringLiteral("home.clarifyTask")); }
inline QString deadlineDueBy() { return text(QStringLiteral("home.deadlineDueBy")); }
inline QString dragToReorder() { return text(QStringLiteral("home.dragToReorder")); }
inline QString dueDate() { return text(QStringLiteral("home.dueDate")); }
inline QString focus() { return text(QStringLiteral("home.focus")); }
inline QString focusOnly() { return text(QStringLiteral("home.focusOnly")); }
inline QString foldAll() { return text(QStringLiteral("home.foldAll")); }
// Agenda::inboxCount() has the same name and parameter but another key.
inline QString inboxCount(qint64 a1) { return format(QStringLiteral("home.inboxCount"), {a1}); }
// For more than one inbox. oneInboxNeedsAttention() below is the text for one, and a caller that
// passes 1 here gets the plural format filled with 1.
inline QString inboxesNeedAttention(qint64 a1) { return format(QStringLiteral("home.inboxesNeedAttention"), {a1}); }
// inboxZero() and inboxZeroCelebration() are two texts; allInboxesClear() and allCaughtUp() are
// two more. They differ by key alone, so pick by the place where they are shown.
inline QString inboxZero() { return text(QStringLiteral("home.inboxZero")); }
inline QString inboxZeroCelebration() { return text(QStringLiteral("home.inboxZeroCelebration")); }
inline QString linkToProject() { return text(QStringLiteral("home.linkToProject")); }
inline QString listPanel() { return text(QStringLiteral("home.listPanel")); }
inline QString loadingInboxes() { return text(QStringLiteral("home.loadingInboxes")); }
inline QString loadingTasks() { return text(QStringLiteral("home.loadingTasks")); }
// The number is shown as it is passed. Whether it means the hidden tasks or the total has to be
// settled by the caller so that it agrees with the words.
inline QString moreTasks(qint64 a1) { return format(QStringLiteral("home.moreTasks"), {a1}); }
inline QString noEvents() { return text(QStringLiteral("home.noEvents")); }
inline QString noInboxSources() { return text(QStringLiteral("home.noInboxSources")); }
inline QString noNextAction() { return text(QStringLiteral("home.noNextAction")); }
inline QString noProject() { return text(QStringLiteral("home.noProject")); }
inline QString noProjectsInArea() { return text(QStringLiteral("home.noProjectsInArea")); }
inline QString noTasksForToday() { return text(QStringLiteral("home.noTasksForToday")); }
inline QString now() { return text(QStringLiteral("home.now")); }
// No number is filled in here, which lets a language write "one" as a word.
inline QString oneInboxNeedsAttention() { return text(QStringLiteral("home.oneInboxNeedsAttention")); }
inline QString organize() { return text(QStringLiteral("home.organize")); }
inline QString overdueOnly() { return text(QStringLiteral("home.overdueOnly")); }
inline QString project() { return text(QStringLiteral("home.project")); }
inline QString scheduleDeferUntil() { return text(QStringLiteral("home.scheduleDeferUntil")); }
inline QString selectAnArea() { return text(QStringLiteral("home.selectAnArea")); }
inline QString selectAnItem() { return text(QStringLiteral("home.selectAnItem")); }
// Same shape as showAllTasks() below, with a separate key so that each noun can have its own form.
inline QString showAllStuckProjects(qint64 a1) { return format(QStringLiteral("home.showAllStuckProjects"), {a1}); }
inline QString showAllTasks(qint64 a1) { return format(QStringLiteral("home.showAllTasks"), {a1}); }
inline QString startDate() { return text(QStringLiteral("home.startDate")); }
inline QString stuckProjects() { return text(QStringLiteral("home.stuckProjects")); }
inline QString taskWillBeMoved() { return text(QStringLiteral("home.taskWillBeMoved")); }
// Month, week and today each have a caption and three full phrases, for calendar, projects and
// work. They are not made from one format with the period filled in, so each phrase can be worded
// by itself. A further period would need all four keys.
inline QString thisMonth() { return text(QStringLiteral("home.thisMonth")); }
inline QString thisMonthsCalendar() { return text(QStringLiteral("home.thisMonthsCalendar")); }
inline QString thisMonthsProjects() { return text(QStringLiteral("home.thisMonthsProjects")); }
inline QString thisMonthsWork() { return text(QStringLiteral("home.thisMonthsWork")); }
inline QString thisWeek() { return text(QStringLiteral("home.thisWeek")); }
inline QString thisWeeksCalendar() { return text(QStringLiteral("home.thisWeeksCalendar")); }
inline QString thisWeeksProjects() { return text(QStringLiteral("home.thisWeeksProjects")); }
inline QString thisWeeksWork() { return text(QStringLiteral("home.thisWeeksWork")); }
// The start of the third such set; todaysCalendar(), todaysProjects() and todaysWork() complete
// it.
inline QString today() { return text(QStringLiteral("home.today")); }
inline QString todaysCalendar() { return text(QStringLiteral("home.todaysCalendar")); }
inline QString todaysProjects() { return text(QStringLiteral("home.todaysProjects")); }
inline QString todaysWork() { return text(QStringLiteral("home.todaysWork")); }
inline QString tomorrow() { return text(QStringLiteral("home.tomorrow")); }
inline QString unfoldAll() { return text(QStringLiteral("home.unfoldAll")); }
inline QString upcomingWork() { return text(QStringLiteral("home.upcomingWork")); }
// whatIsIt(), when() and whereBelong() take nothing, so the item they are about has to be shown
// separately.
inline QString whatIsIt() { return text(QStringLiteral("home.whatIsIt")); }
inline QString when() { return text(QStringLiteral("home.when")); }
inline QString whereBelong() { return text(QStringLiteral("home.whereBelong")); }
inline QString yesterday() { return text(QStringLiteral("home.yesterday")); }
} // namespace Home

namespace HotkeyDiagnostics {
// All three texts are fixed. The diagnostics themselves do not pass through here, so they appear
// as they were written.
inline QString close() { return text(QStringLiteral("hotkeyDiagnostics.close")); }
inline QString copy() { return text(QStringLiteral("hotkeyDiagnostics.copy")); }
inline QString title() { return text(QStringLiteral("hotkeyDiagnostics.title")); }
} // namespace HotkeyDiagnostics

namespace Inbox {
// Six units, minute to year, each have a text for one and a format for several. ageDay() takes no
// number and ageDays() does, so an age of one day should be sent to the first: ageDays(1) would
// fill 1 into the plural format. How an age is rounded to a unit is decided before the call.
inline QString ageDay() { return text(QStringLiteral("inbox.age.day")); }
inline QString ageDays(qint64 a1) { return format(QStringLiteral("inbox.age.days"), {a1}); }
inline QString ageHour() { return text(QStringLiteral("inbox.age.hour")); }
inline QString ageHours(qint64 a1) { return format(QStringLiteral("inbox.age.hours"), {a1}); }
inline QString ageMinute() { return text(QStringLiteral("inbox.age.minute")); }
inline QString ageMinutes(qint64 a1) { return format(QStringLiteral("inbox.age.minutes"), {a1}); }
inline QString ageMonth() { return text(QStringLiteral("inbox.age.month")); }
inline QString ageMonths(qint64 a1) { return format(QStringLiteral("inbox.age.months"), {a1}); }
// The one age without a counterpart for several. It covers the case where a count of minutes would
// be 0.
inline QString ageUnderAMinute() { return text(QStringLiteral("inbox.age.underAMinute")); }
inline QString ageWeek() { return text(QStringLiteral("inbox.age.week")); }
inline QString ageWeeks(qint64 a1) { return format(QStringLiteral("inbox.age.weeks"), {a1}); }
inline QString ageYear() { return text(QStringLiteral("inbox.age.year")); }
inline QString ageYears(qint64 a1) { return format(QStringLiteral("inbox.age.years"), {a1}); }
// The number comes first and the text second, so the format has to be "%d" followed by "%@".
// Turned around, "%@" would show the number's digits and "%d" would turn a name into 0.
inline QString deleteMessage(qint64 a1, const QString &a2) { return format(QStringLiteral("inbox.deleteMessage"), {a1, a2}); }
inline QString deleteTitle() { return text(QStringLiteral("inbox.deleteTitle")); }
// A count of 0 is filled in like any other; the Home and Agenda groups have separate texts for an
// empty inbox.
inline QString itemsToProcess(qint64 a1) { return format(QStringLiteral("inbox.itemsToProcess"), {a1}); }
// The reason is handed in as text. mailNoProgram() below is for a cause that is already known and
// needs no value.
inline QString mailFailed(const QString &reason) { return format(QStringLiteral("inbox.mailFailed"), {reason}); }
inline QString mailNoProgram() { return text(QStringLiteral("inbox.mailNoProgram")); }
// The folder is filled in before the reason. Both are texts, so nothing but the order tells them
// apart. A reason that contains "%@" does no harm to the result, as filled-in text is not read
// again.
inline QString remindersFolderFailed(const QString &folder, const QString &reason) { return format(QStringLiteral("inbox.remindersFolderFailed"), {folder, reason}); }
// Takes just the folder, while remindersNoRoot() below takes nothing.
inline QString remindersNoLists(const QString &folder) { return format(QStringLiteral("inbox.remindersNoLists"), {folder}); }
inline QString remindersNoRoot() { return text(QStringLiteral("inbox.remindersNoRoot")); }
} // namespace Inbox

namespace InboxSources {
// This prefix, inboxSources., is separate from inbox. above, even though one begins with the
// letters of the other: keys are compared as a whole.
inline QString inboxOrg() { return text(QStringLiteral("inboxSources.inboxOrg")); }
inline QString reminders() { return text(QStringLiteral("inboxSources.reminders")); }
} // namespace InboxSources

namespace Kanban {
// assign() and assignDelegate() are two keys, so the short form can be reworded where space is
// narrow without touching the long one.
inline QString assign() { return text(QStringLiteral("kanban.assign")); }
inline QString assignDelegate() { return text(QStringLiteral("kanban.assignDelegate")); }
// boardView() and listView() name a view. Tasks::switchToBoardView() and Tasks::switchToListView()
// are other texts for changing to one.
inline QString boardView() { return text(QStringLiteral("kanban.boardView")); }
inline QString columns() { return text(QStringLiteral("kanban.columns")); }
inline QString emptyColumn() { return text(QStringLiteral("kanban.emptyColumn")); }
inline QString listView() { return text(QStringLiteral("kanban.listView")); }
inline QString skip() { return text(QStringLiteral("kanban.skip")); }
// "Placeholder" in this name and the next does not refer to the placeholders that fill() replaces:
// both functions return fixed texts and accept no value.
inline QString waitingForDescriptionPlaceholder() { return text(QStringLiteral("kanban.waitingForDescriptionPlaceholder")); }
inline QString waitingForPlaceholder() { return text(QStringLiteral("kanban.waitingForPlaceholder")); }
// The question about the what and the one below about the who are separate keys with separate
// hints above.
inline QString whatWaitingFor() { return text(QStringLiteral("kanban.whatWaitingFor")); }
inline QString whoWaitingFor() { return text(QStringLiteral("kanban.whoWaitingFor")); }
} // namespace Kanban

namespace Keybinding {
// These texts describe actions, and none takes an argument. The keys to press are therefore not
// filled in, and a change of shortcut does not change anything here unless the text itself names
// the key.
inline QString archive() { return text(QStringLiteral("keybinding.archive")); }
inline QString cancel() { return text(QStringLiteral("keybinding.cancel")); }
inline QString clearSelection() { return text(QStringLiteral("keybinding.clearSelection")); }
inline QString close() { return text(QStringLiteral("keybinding.close")); }
inline QString closeQuit() { return text(QStringLiteral("keybinding.closeQuit")); }
// complete(), completeTask() and markComplete() are three keys. A search for one English wording
// may find more than one of them.
inline QString complete() { return text(QStringLiteral("keybinding.complete")); }
inline QString completeTask() { return text(QStringLiteral("keybinding.completeTask")); }
inline QString copy() { return text(QStringLiteral("keybinding.copy")); }
inline QString cut() { return text(QStringLiteral("keybinding.cut")); }
inline QString delete_() { return text(QStringLiteral("keybinding.delete")); }
// The number five is part of the name and is not passed in. If the action deletes another amount,
// this text has to be replaced and not called with a value.
inline QString deleteFiveItems() { return text(QStringLiteral("keybinding.deleteFiveItems")); }
inline QString deleteItem() { return text(QStringLiteral("keybinding.deleteItem")); }
inline QString edit() { return text(QStringLiteral("keybinding.edit")); }
inline QString editItem() { return text(QStringLiteral("keybinding.editItem")); }
inline QString markComplete() { return text(QStringLiteral("keybinding.markComplete")); }
// moveDownUp() and moveUpDown() differ in the order of the directions. Next to a pair of keys the
// order has to match the order of the keys, so they are not interchangeable.
inline QString moveDownUp() { return text(QStringLiteral("keybinding.moveDownUp")); }
inline QString moveUpDown() { return text(QStringLiteral("keybinding.moveUpDown")); }
inline QString newItem() { return text(QStringLiteral("keybinding.newItem")); }
inline QString newItemBelowAbove() { return text(QStringLiteral("keybinding.newItemBelowAbove")); }
// nextSection() names one direction, previousNextSection() below names both.
inline QString nextSection() { return text(QStringLiteral("keybinding.nextSection")); }
inline QString pageDownUp() { return text(QStringLiteral("keybinding.pageDownUp")); }
inline QString paste() { return text(QStringLiteral("keybinding.paste")); }
inline QString pasteBelowAbove() { return text(QStringLiteral("keybinding.pasteBelowAbove")); }
inline QString previousNextSection() { return text(QStringLiteral("keybinding.previousNextSection")); }
inline QString redo() { return text(QStringLiteral("keybinding.redo")); }
inline QString refile() { return text(QStringLiteral("keybinding.refile")); }
// refresh() and refreshSave() are separate, as are close() and closeQuit() above. The longer one
// names two actions for one entry.
inline QString refresh() { return text(QStringLiteral("keybinding.refresh")); }
inline QString refreshSave() { return text(QStringLiteral("keybinding.refreshSave")); }
inline QString search() { return text(QStringLiteral("keybinding.search")); }
inline QString selectAll() { return text(QStringLiteral("keybinding.selectAll")); }
inline QString setDeadline() { return text(QStringLiteral("keybinding.setDeadline")); }
inline QString setSchedule() { return text(QStringLiteral("keybinding.setSchedule")); }
// showHelp() and showThisHelp() are two keys that differ by one word.
inline QString showHelp() { return text(QStringLiteral("keybinding.showHelp")); }
inline QString showThisHelp() { return text(QStringLiteral("keybinding.showThisHelp")); }
inline QString toggleFocus() { return text(QStringLiteral("keybinding.toggleFocus")); }
inline QString toggleState() { return text(QStringLiteral("keybinding.toggleState")); }
inline QString topBottom() { return text(QStringLiteral("keybinding.topBottom")); }
inline QString undo() { return text(QStringLiteral("keybinding.undo")); }
inline QString yankItem() { return text(QStringLiteral("keybinding.yankItem")); }
} // namespace Keybinding

namespace Lists {
// Eight lists have a caption and a second text whose name ends in Subtitle. Here the word is part
// of the last piece of the key, lists.agendaSubtitle, while Nav and Stats put it between dots, as
// in nav.subtitle.focus.
inline QString agenda() { return text(QStringLiteral("lists.agenda")); }
inline QString agendaSubtitle() { return text(QStringLiteral("lists.agendaSubtitle")); }
inline QString allTasks() { return text(QStringLiteral("lists.allTasks")); }
inline QString allTasksSubtitle() { return text(QStringLiteral("lists.allTasksSubtitle")); }
inline QString chooseFromSidebar() { return text(QStringLiteral("lists.chooseFromSidebar")); }
// countNotLoaded() and unavailable() below are texts to show in place of a number. They are not
// numbers, so a caller must not parse or add them.
inline QString countNotLoaded() { return text(QStringLiteral("lists.countNotLoaded")); }
inline QString done() { return text(QStringLiteral("lists.done")); }
inline QString nextActions() { return text(QStringLiteral("lists.nextActions")); }
inline QString nextActionsSubtitle() { return text(QStringLiteral("lists.nextActionsSubtitle")); }
inline QString overdue() { return text(QStringLiteral("lists.overdue")); }
inline QString overdueSubtitle() { return text(QStringLiteral("lists.overdueSubtitle")); }
inline QString projects() { return text(QStringLiteral("lists.projects")); }
inline QString projectsSubtitle() { return text(QStringLiteral("lists.projectsSubtitle")); }
inline QString refreshCounts() { return text(QStringLiteral("lists.refreshCounts")); }
inline QString somedayMaybe() { return text(QStringLiteral("lists.somedayMaybe")); }
inline QString somedayMaybeSubtitle() { return text(QStringLiteral("lists.somedayMaybeSubtitle")); }
// The short word has no subtitle of its own; lists.stuckProjectsSubtitle belongs with
// stuckProjects().
inline QString stuck() { return text(QStringLiteral("lists.stuck")); }
inline QString stuckProjects() { return text(QStringLiteral("lists.stuckProjects")); }
inline QString stuckProjectsSubtitle() { return text(QStringLiteral("lists.stuckProjectsSubtitle")); }
// Agenda::total() is a separate key of the same name.
inline QString total() { return text(QStringLiteral("lists.total")); }
inline QString unavailable() { return text(QStringLiteral("lists.unavailable")); }
inline QString waitingFor() { return text(QStringLiteral("lists.waitingFor")); }
inline QString waitingForSubtitle() { return text(QStringLiteral("lists.waitingForSubtitle")); }
} // namespace Lists

namespace Menu {
// The texts come back unchanged, including an ampersand. Qt menus read a single ampersand as the
// mark of the shortcut letter, so a text that should show one needs two.
inline QString checklists() { return text(QStringLiteral("menu.checklists")); }
inline QString closeWindow() { return text(QStringLiteral("menu.closeWindow")); }
inline QString createFromProject() { return text(QStringLiteral("menu.createFromProject")); }
inline QString debug() { return text(QStringLiteral("menu.debug")); }
// decreaseFontSize(), increaseFontSize() and resetFontSize() belong together but stand apart
// because the list is alphabetical.
inline QString decreaseFontSize() { return text(QStringLiteral("menu.decreaseFontSize")); }
inline QString file() { return text(QStringLiteral("menu.file")); }
inline QString focus() { return text(QStringLiteral("menu.focus")); }
inline QString home() { return text(QStringLiteral("menu.home")); }
inline QString inbox() { return text(QStringLiteral("menu.inbox")); }
inline QString increaseFontSize() { return text(QStringLiteral("menu.increaseFontSize")); }
// mainWindow() and universalWindow() are menu texts. The Window group at the end has separate
// keys, so renaming a window takes a change in both.
inline QString mainWindow() { return text(QStringLiteral("menu.mainWindow")); }
inline QString manageTemplates() { return text(QStringLiteral("menu.manageTemplates")); }
// newChecklist(), runChecklist() and createFromProject() are texts alone. Similar names in
// AppNotifications are the names of requests and must not be replaced by these, since these change
// with the language.
inline QString newChecklist() { return text(QStringLiteral("menu.newChecklist")); }
inline QString projects() { return text(QStringLiteral("menu.projects")); }
inline QString quickCapture() { return text(QStringLiteral("menu.quickCapture")); }
inline QString quit() { return text(QStringLiteral("menu.quit")); }
inline QString resetFontSize() { return text(QStringLiteral("menu.resetFontSize")); }
inline QString runChecklist() { return text(QStringLiteral("menu.runChecklist")); }
inline QString settings() { return text(QStringLiteral("menu.settings")); }
inline QString setupAssistant() { return text(QStringLiteral("menu.setupAssistant")); }
inline QString tasks() { return text(QStringLiteral("menu.tasks")); }
inline QString testReferenceDrop() { return text(QStringLiteral("menu.testReferenceDrop")); }
inline QString today() { return text(QStringLiteral("menu.today")); }
inline QString universalWindow() { return text(QStringLiteral("menu.universalWindow")); }
inline QString view() { return text(QStringLiteral("menu.view")); }
} // namespace Menu

namespace Nav {
// The names of pages. As the active language changes them, they are for showing and not for
// storing or for deciding which page is open.
inline QString archive() { return text(QStringLiteral("nav.archive")); }
inline QString areas() { return text(QStringLiteral("nav.areas")); }
// capture() and quickCapture() are two keys in this group, and just the second has a subtitle.
inline QString capture() { return text(QStringLiteral("nav.capture")); }
inline QString delegates() { return text(QStringLiteral("nav.delegates")); }
inline QString focus() { return text(QStringLiteral("nav.focus")); }
inline QString home() { return text(QStringLiteral("nav.home")); }
inline QString inbox() { return text(QStringLiteral("nav.inbox")); }
inline QString lists() { return text(QStringLiteral("nav.lists")); }
inline QString projects() { return text(QStringLiteral("nav.projects")); }
inline QString quickCapture() { return text(QStringLiteral("nav.quickCapture")); }
inline QString references() { return text(QStringLiteral("nav.references")); }
inline QString search() { return text(QStringLiteral("nav.search")); }
inline QString settings() { return text(QStringLiteral("nav.settings")); }
// The key is nav.subtitle.focus, with the word subtitle between dots. Six entries have one: focus,
// inbox, projects, quick capture, tasks and today. The other entries have none here, so a view
// that lists all of them has to cope without.
inline QString subtitleFocus() { return text(QStringLiteral("nav.subtitle.focus")); }
inline QString subtitleInbox() { return text(QStringLiteral("nav.subtitle.inbox")); }
inline QString subtitleProjects() { return text(QStringLiteral("nav.subtitle.projects")); }
inline QString subtitleQuickCapture() { return text(QStringLiteral("nav.subtitle.quickCapture")); }
inline QString subtitleTasks() { return text(QStringLiteral("nav.subtitle.tasks")); }
inline QString subtitleToday() { return text(QStringLiteral("nav.subtitle.today")); }
inline QString tasks() { return text(QStringLiteral("nav.tasks")); }
inline QString today() { return text(QStringLiteral("nav.today")); }
} // namespace Nav

namespace Onboarding {
// This group uses QString::arg() for its folder texts and so needs numbered markers in them.
// Nothing in it goes through format().
inline QString allSet() { return text(QStringLiteral("onboarding.allSet")); }
inline QString chooseFolder() { return text(QStringLiteral("onboarding.chooseFolder")); }
// Common::continue_() has the same workaround for the C++ keyword and a different key.
inline QString continue_() { return text(QStringLiteral("onboarding.continue")); }
inline QString daemonNoAnswer() { return text(QStringLiteral("onboarding.daemonNoAnswer")); }
inline QString editor() { return text(QStringLiteral("onboarding.editor")); }
// The heading alone; the message below carries the folder and the reason.
inline QString folderNotUsed() { return text(QStringLiteral("onboarding.folderNotUsed")); }
inline QString folderNotUsedMessage(const QString &folder, const QString &reason)
{
    // "%1" is the folder and "%2" the reason. Both are given in one call, which replaces them in a
    // single pass: a folder named "a%2b" keeps its name. With two calls of arg() in a row, the
    // second would put the reason into the folder name. Since the markers are numbered, a language
    // may also turn their order around.
    return text(QStringLiteral("onboarding.folderNotUsedMessage")).arg(folder, reason);
}
// Takes no path, unlike the four folder texts that follow.
inline QString folderNotFullPath() { return text(QStringLiteral("onboarding.folderNotFullPath")); }
// A single "%1" for the path. Without that marker in the text, the path is not shown.
inline QString folderIsAFile(const QString &path) { return text(QStringLiteral("onboarding.folderIsAFile")).arg(path); }
inline QString folderNotWritable(const QString &path)
{
    // One marker again. The two texts about the parent further down need a second one.
    return text(QStringLiteral("onboarding.folderNotWritable")).arg(path);
}
inline QString folderParentIsAFile(const QString &path, const QString &parent)
{
    // "%1" is the path that was asked for and "%2" its parent. Both are texts, so a swapped call
    // would compile and blame the wrong folder.
    return text(QStringLiteral("onboarding.folderParentIsAFile")).arg(path, parent);
}
inline QString folderParentNotWritable(const QString &path, const QString &parent)
{
    // The same order as folderParentIsAFile(), path first and parent second. Keep the two alike,
    // because a caller may well choose between them for the same pair of values.
    return text(QStringLiteral("onboarding.folderParentNotWritable")).arg(path, parent);
}
inline QString getStarted() { return text(QStringLiteral("onboarding.getStarted")); }
inline QString gtdDirectory() { return text(QStringLiteral("onboarding.gtdDirectory")); }
inline QString gtdSetup() { return text(QStringLiteral("onboarding.gtdSetup")); }
inline QString gtdSetupDescription() { return text(QStringLiteral("onboarding.gtdSetupDescription")); }
// The pages have a heading and a description each, as with gtdSetup() and gtdSetupDescription()
// above and permissions() below.
inline QString integrations() { return text(QStringLiteral("onboarding.integrations")); }
inline QString integrationsDescription() { return text(QStringLiteral("onboarding.integrationsDescription")); }
inline QString letsSetup() { return text(QStringLiteral("onboarding.letsSetup")); }
inline QString permissions() { return text(QStringLiteral("onboarding.permissions")); }
inline QString permissionsDescription() { return text(QStringLiteral("onboarding.permissionsDescription")); }
inline QString readyToHelp() { return text(QStringLiteral("onboarding.readyToHelp")); }
inline QString skip() { return text(QStringLiteral("onboarding.skip")); }
inline QString startUsing() { return text(QStringLiteral("onboarding.startUsing")); }
inline QString terminal() { return text(QStringLiteral("onboarding.terminal")); }
inline QString useDemo() { return text(QStringLiteral("onboarding.useDemo")); }
inline QString welcome() { return text(QStringLiteral("onboarding.welcome")); }
} // namespace Onboarding

namespace Permissions {
// The keys have one more level here: permissions.accessibility.displayName. Accessibility,
// calendar, contacts and reminders each have a display name and a purpose, and accessibility has
// messages for granted access and instructions as well. A new permission needs at least the first
// two.
inline QString accessibilityDisplayName() { return text(QStringLiteral("permissions.accessibility.displayName")); }
inline QString accessibilityGrantedMessage() { return text(QStringLiteral("permissions.accessibility.grantedMessage")); }
inline QString accessibilityGrantedTitle() { return text(QStringLiteral("permissions.accessibility.grantedTitle")); }
// Message and title come in pairs and share the middle part of their names. instructionsMessage
// goes with instructionsTitle and grantedMessage with grantedTitle.
inline QString accessibilityInstructionsMessage() { return text(QStringLiteral("permissions.accessibility.instructionsMessage")); }
inline QString accessibilityInstructionsTitle() { return text(QStringLiteral("permissions.accessibility.instructionsTitle")); }
inline QString accessibilityPurpose() { return text(QStringLiteral("permissions.accessibility.purpose")); }
inline QString appPermissions() { return text(QStringLiteral("permissions.appPermissions")); }
// Calendar has no messages of its own. permissionAccessMessage() and permissionAccessTitle() below
// take a text and can serve for any permission.
inline QString calendarDisplayName() { return text(QStringLiteral("permissions.calendar.displayName")); }
inline QString calendarPurpose() { return text(QStringLiteral("permissions.calendar.purpose")); }
inline QString changeLater() { return text(QStringLiteral("permissions.changeLater")); }
inline QString contactsDisplayName() { return text(QStringLiteral("permissions.contacts.displayName")); }
inline QString contactsPurpose() { return text(QStringLiteral("permissions.contacts.purpose")); }
inline QString debugPermissions() { return text(QStringLiteral("permissions.debugPermissions")); }
inline QString debugTitle() { return text(QStringLiteral("permissions.debugTitle")); }
// denied(), granted(), notSet() and restricted() are spread over the alphabetical list. They are
// words to show, so a state should be kept and compared as a value and turned into one of these at
// the end.
inline QString denied() { return text(QStringLiteral("permissions.denied")); }
inline QString diagnosticsSection() { return text(QStringLiteral("permissions.diagnosticsSection")); }
// The export texts have a fixed message, with no place for the reason or the path.
inline QString exportFailedMessage() { return text(QStringLiteral("permissions.exportFailedMessage")); }
inline QString exportFailedTitle() { return text(QStringLiteral("permissions.exportFailedTitle")); }
inline QString exportLogs() { return text(QStringLiteral("permissions.exportLogs")); }
inline QString exportLogsHelp() { return text(QStringLiteral("permissions.exportLogsHelp")); }
inline QString grant() { return text(QStringLiteral("permissions.grant")); }
inline QString grantAccess() { return text(QStringLiteral("permissions.grantAccess")); }
inline QString granted() { return text(QStringLiteral("permissions.granted")); }
// A mark is a text like the others and can be replaced by a language table; notGrantedMark() below
// is its opposite.
inline QString grantedMark() { return text(QStringLiteral("permissions.grantedMark")); }
inline QString hotkeyDiagnostics() { return text(QStringLiteral("permissions.hotkeyDiagnostics")); }
inline QString hotkeyDiagnosticsHelp() { return text(QStringLiteral("permissions.hotkeyDiagnosticsHelp")); }
// hotkeysActive() and hotkeysInactive() are short states, while the Active and Failed pairs of
// message and title between them are longer texts for a dialog or a notice.
inline QString hotkeysActive() { return text(QStringLiteral("permissions.hotkeysActive")); }
inline QString hotkeysActiveMessage() { return text(QStringLiteral("permissions.hotkeysActiveMessage")); }
inline QString hotkeysActiveTitle() { return text(QStringLiteral("permissions.hotkeysActiveTitle")); }
// The status is passed as text. A caller that holds a number has to convert it, and the format
// then needs "%@".
inline QString hotkeysFailedMessage(const QString &status) { return format(QStringLiteral("permissions.hotkeysFailedMessage"), {status}); }
inline QString hotkeysFailedTitle() { return text(QStringLiteral("permissions.hotkeysFailedTitle")); }
inline QString hotkeysInactive() { return text(QStringLiteral("permissions.hotkeysInactive")); }
// The time comes ready for display. It is not read from a clock here, so the text is only as fresh
// as the value it was given.
inline QString lastChecked(const QString &time) { return format(QStringLiteral("permissions.lastChecked"), {time}); }
// The monitoring texts are fixed and do not say which permission they are about, unlike
// permissionAccessMessage().
inline QString monitoringMessage() { return text(QStringLiteral("permissions.monitoringMessage")); }
inline QString monitoringTitle() { return text(QStringLiteral("permissions.monitoringTitle")); }
inline QString monitorPermission() { return text(QStringLiteral("permissions.monitorPermission")); }
inline QString notDetectedMessage() { return text(QStringLiteral("permissions.notDetectedMessage")); }
inline QString notDetectedTitle() { return text(QStringLiteral("permissions.notDetectedTitle")); }
inline QString notGrantedMark() { return text(QStringLiteral("permissions.notGrantedMark")); }
inline QString notNow() { return text(QStringLiteral("permissions.notNow")); }
inline QString notSet() { return text(QStringLiteral("permissions.notSet")); }
inline QString onboardingSection() { return text(QStringLiteral("permissions.onboardingSection")); }
inline QString openSystemSettings() { return text(QStringLiteral("permissions.openSystemSettings")); }
inline QString openSystemSettingsHelp() { return text(QStringLiteral("permissions.openSystemSettingsHelp")); }
// The name should be one that is already translated, such as what contactsDisplayName() returns,
// because fill() copies it as it is.
inline QString permissionAccessMessage(const QString &name) { return format(QStringLiteral("permissions.permissionAccessMessage"), {name}); }
// Takes one text just as the message above does, so both can be given the same name.
inline QString permissionAccessTitle(const QString &a1) { return format(QStringLiteral("permissions.permissionAccessTitle"), {a1}); }
// These two for a granted permission take no name, although they look like the access pair above.
inline QString permissionGrantedMessage() { return text(QStringLiteral("permissions.permissionGrantedMessage")); }
inline QString permissionGrantedTitle() { return text(QStringLiteral("permissions.permissionGrantedTitle")); }
inline QString quitNow() { return text(QStringLiteral("permissions.quitNow")); }
inline QString refresh() { return text(QStringLiteral("permissions.refresh")); }
inline QString stopMonitoring() { return text(QStringLiteral("permissions.stopMonitoring")); }
// Stands apart from the alphabetical order; so do the two functions after it.
inline QString tarselPermissionStates() { return text(QStringLiteral("permissions.tarselPermissionStates")); }
inline QString preferencesReset() { return text(QStringLiteral("permissions.preferencesReset")); }
inline QString rawAPIStates() { return text(QStringLiteral("permissions.rawAPIStates")); }
inline QString refreshStates() { return text(QStringLiteral("permissions.refreshStates")); }
inline QString refreshStatesHelp() { return text(QStringLiteral("permissions.refreshStatesHelp")); }
inline QString remindersDisplayName() { return text(QStringLiteral("permissions.reminders.displayName")); }
inline QString remindersPurpose() { return text(QStringLiteral("permissions.reminders.purpose")); }
inline QString required() { return text(QStringLiteral("permissions.required")); }
inline QString resetButton() { return text(QStringLiteral("permissions.resetButton")); }
// Onboarding has a button text, a help text, a message and a title here, and the preferences have
// their own set without a dialog message. resetButton() is separate from all of them.
inline QString resetOnboarding() { return text(QStringLiteral("permissions.resetOnboarding")); }
inline QString resetOnboardingHelp() { return text(QStringLiteral("permissions.resetOnboardingHelp")); }
inline QString resetOnboardingMessage() { return text(QStringLiteral("permissions.resetOnboardingMessage")); }
inline QString resetOnboardingTitle() { return text(QStringLiteral("permissions.resetOnboardingTitle")); }
inline QString resetPreferences() { return text(QStringLiteral("permissions.resetPreferences")); }
inline QString resetPreferencesHelp() { return text(QStringLiteral("permissions.resetPreferencesHelp")); }
inline QString resetSection() { return text(QStringLiteral("permissions.resetSection")); }
inline QString restricted() { return text(QStringLiteral("permissions.restricted")); }
inline QString state() { return text(QStringLiteral("permissions.state")); }
inline QString subtitle() { return text(QStringLiteral("permissions.subtitle")); }
inline QString testHotkeys() { return text(QStringLiteral("permissions.testHotkeys")); }
inline QString title() { return text(QStringLiteral("permissions.title")); }
// tryAgain() and tryAgainLater() are two keys; the longer one is not built from the shorter.
inline QString tryAgain() { return text(QStringLiteral("permissions.tryAgain")); }
inline QString tryAgainLater() { return text(QStringLiteral("permissions.tryAgainLater")); }
} // namespace Permissions

namespace Placeholder {
// None of these takes an argument. The group's name refers to hints shown in fields, not to the
// "%d" and "%@" that fill() replaces.
inline QString additionalContext() { return text(QStringLiteral("placeholder.additionalContext")); }
inline QString addTask() { return text(QStringLiteral("placeholder.addTask")); }
inline QString briefDescription() { return text(QStringLiteral("placeholder.briefDescription")); }
// The slug and the optional title of a checklist have separate hints. They are shown text and are
// no default values, so a field left empty stays empty.
inline QString checklistSlug() { return text(QStringLiteral("placeholder.checklistSlug")); }
inline QString checklistTitleOptional() { return text(QStringLiteral("placeholder.checklistTitleOptional")); }
inline QString describeOutcome() { return text(QStringLiteral("placeholder.describeOutcome")); }
inline QString newProjectName() { return text(QStringLiteral("placeholder.newProjectName")); }
// newTag() exists in Capture as well, with the key capture.newTag.
inline QString newTag() { return text(QStringLiteral("placeholder.newTag")); }
inline QString projectTitle() { return text(QStringLiteral("placeholder.projectTitle")); }
inline QString searchFolders() { return text(QStringLiteral("placeholder.searchFolders")); }
inline QString tagsExample() { return text(QStringLiteral("placeholder.tagsExample")); }
inline QString taskTitle() { return text(QStringLiteral("placeholder.taskTitle")); }
inline QString whatAccomplish() { return text(QStringLiteral("placeholder.whatAccomplish")); }
inline QString whatDoesDoneLookLike() { return text(QStringLiteral("placeholder.whatDoesDoneLookLike")); }
// whoOrWhat() and whoOrWhatWaiting() are two keys. The Kanban group has further hints for waiting
// that do not come from here.
inline QString whoOrWhat() { return text(QStringLiteral("placeholder.whoOrWhat")); }
inline QString whoOrWhatWaiting() { return text(QStringLiteral("placeholder.whoOrWhatWaiting")); }
} // namespace Placeholder

namespace Popover {
// archiveConfirm() and archiveDone() both take a number, and nothing is carried from the first to
// the second. If fewer items were archived than were asked about, the caller has to pass the new
// count.
inline QString archiveConfirm(qint64 a1) { return format(QStringLiteral("popover.archiveConfirm"), {a1}); }
inline QString archiveDone(qint64 a1) { return format(QStringLiteral("popover.archiveDone"), {a1}); }
inline QString archiveTitle() { return text(QStringLiteral("popover.archiveTitle")); }
// One text for all the hints together. When a shortcut changes, this text has to be edited by hand
// in each language.
inline QString keyHints() { return text(QStringLiteral("popover.keyHints")); }
} // namespace Popover

namespace Projects {
// archive() is the action and archiveConfirmation() the question; delete_() and
// deleteConfirmation() below follow the same pattern. None of them takes the project's name.
inline QString archive() { return text(QStringLiteral("projects.archive")); }
inline QString archiveConfirmation() { return text(QStringLiteral("projects.archiveConfirmation")); }
inline QString areaOfFocus() { return text(QStringLiteral("projects.areaOfFocus")); }
inline QString completed() { return text(QStringLiteral("projects.completed")); }
inline QString createProject() { return text(QStringLiteral("projects.createProject")); }
inline QString dates() { return text(QStringLiteral("projects.dates")); }
// deadlineDue(), due() and dueDate() are three keys, and so are defer(), scheduledDefer() and
// startDate(). They overlap in meaning, so look at where a key is used before rewording it.
inline QString deadlineDue() { return text(QStringLiteral("projects.deadlineDue")); }
inline QString defer() { return text(QStringLiteral("projects.defer")); }
inline QString delete_() { return text(QStringLiteral("projects.delete")); }
inline QString deleteConfirmation() { return text(QStringLiteral("projects.deleteConfirmation")); }
inline QString descriptionOptional() { return text(QStringLiteral("projects.descriptionOptional")); }
inline QString desiredOutcome() { return text(QStringLiteral("projects.desiredOutcome")); }
inline QString due() { return text(QStringLiteral("projects.due")); }
inline QString dueDate() { return text(QStringLiteral("projects.dueDate")); }
inline QString editProject() { return text(QStringLiteral("projects.editProject")); }
inline QString emailFolders() { return text(QStringLiteral("projects.emailFolders")); }
inline QString evergreenHelp() { return text(QStringLiteral("projects.evergreenHelp")); }
inline QString file() { return text(QStringLiteral("projects.file")); }
inline QString focus() { return text(QStringLiteral("projects.focus")); }
inline QString focused() { return text(QStringLiteral("projects.focused")); }
inline QString linkEmailFolder() { return text(QStringLiteral("projects.linkEmailFolder")); }
inline QString links() { return text(QStringLiteral("projects.links")); }
// Fixed, so it cannot name the area. moveToArea() below is the text that can.
inline QString moveProjectMessage() { return text(QStringLiteral("projects.moveProjectMessage")); }
// The area's name goes in for "%@". ActionMenu and ContextMenu have a moveToArea() too, without a
// parameter.
inline QString moveToArea(const QString &a1) { return format(QStringLiteral("projects.moveToArea"), {a1}); }
inline QString noEmailFolders() { return text(QStringLiteral("projects.noEmailFolders")); }
// A text to show for a project outside the areas. It should not be compared with an area's name or
// stored as one.
inline QString noneProjectsRoot() { return text(QStringLiteral("projects.noneProjectsRoot")); }
inline QString noTasks() { return text(QStringLiteral("projects.noTasks")); }
inline QString notes() { return text(QStringLiteral("projects.notes")); }
inline QString openInEditor() { return text(QStringLiteral("projects.openInEditor")); }
inline QString outcome() { return text(QStringLiteral("projects.outcome")); }
inline QString outcomeHint() { return text(QStringLiteral("projects.outcomeHint")); }
// "1 project" for one, "N projects" otherwise.
inline QString projectCount(qint64 a1)
{
    // An exact 1 takes the fixed text, which gets no number; 0, 2 and anything else are filled
    // into the format, so projectCount(0) still shows a 0. This is the one counted function here
    // that chooses between two texts itself. Languages with more than two plural forms get the
    // same format for 2 and for 5.
    return a1 == 1 ? text(QStringLiteral("projects.oneProject")) : format(QStringLiteral("projects.projectCount"), {a1});
}
inline QString projectDetails() { return text(QStringLiteral("projects.projectDetails")); }
inline QString projectTitle() { return text(QStringLiteral("projects.projectTitle")); }
inline QString properties() { return text(QStringLiteral("projects.properties")); }
inline QString references() { return text(QStringLiteral("projects.references")); }
// Kept apart from defer() above, so both need translating.
inline QString scheduledDefer() { return text(QStringLiteral("projects.scheduledDefer")); }
inline QString searchProjects() { return text(QStringLiteral("projects.searchProjects")); }
inline QString selectProject() { return text(QStringLiteral("projects.selectProject")); }
inline QString startDate() { return text(QStringLiteral("projects.startDate")); }
inline QString successfulOutcome() { return text(QStringLiteral("projects.successfulOutcome")); }
inline QString tasks() { return text(QStringLiteral("projects.tasks")); }
inline QString titleLabel() { return text(QStringLiteral("projects.titleLabel")); }
} // namespace Projects

namespace References {
// The drop texts make up a large part of this group. They are separate texts for separate
// outcomes, and no function here decides which outcome occurred.
inline QString all() { return text(QStringLiteral("references.all")); }
inline QString archive() { return text(QStringLiteral("references.archive")); }
inline QString area() { return text(QStringLiteral("references.area")); }
inline QString cancel() { return text(QStringLiteral("references.cancel")); }
// No value goes in here; notOpened() below is the one that can say what could not be opened.
inline QString cannotOpenHere() { return text(QStringLiteral("references.cannotOpenHere")); }
inline QString clearFilters() { return text(QStringLiteral("references.clearFilters")); }
inline QString clearSearch() { return text(QStringLiteral("references.clearSearch")); }
inline QString currentLinks() { return text(QStringLiteral("references.currentLinks")); }
inline QString delete_() { return text(QStringLiteral("references.delete")); }
// The argument is a text for "%@". dropTestCount() below takes a number instead.
inline QString dropAdded(const QString &a1) { return format(QStringLiteral("references.dropAdded"), {a1}); }
inline QString dropCalendarUnreadable() { return text(QStringLiteral("references.dropCalendarUnreadable")); }
// dropErrorUnknown(), dropUnknown() and dropUnrecognized() have similar names. The last takes an
// argument, the other two do not.
inline QString dropErrorUnknown() { return text(QStringLiteral("references.dropErrorUnknown")); }
inline QString dropFileUnreadable() { return text(QStringLiteral("references.dropFileUnreadable")); }
inline QString dropFilesHint() { return text(QStringLiteral("references.dropFilesHint")); }
inline QString dropICalUnparsed() { return text(QStringLiteral("references.dropICalUnparsed")); }
inline QString dropIdle() { return text(QStringLiteral("references.dropIdle")); }
inline QString dropMailUnavailable() { return text(QStringLiteral("references.dropMailUnavailable")); }
inline QString dropNoData() { return text(QStringLiteral("references.dropNoData")); }
inline QString dropProcessing() { return text(QStringLiteral("references.dropProcessing")); }
inline QString dropSaveFirst() { return text(QStringLiteral("references.dropSaveFirst")); }
// The test texts, from here to dropTestUnsupported(), have keys apart from the ordinary drop
// texts, so wording for the test can change without affecting the real one.
inline QString dropTestCount(qint64 a1) { return format(QStringLiteral("references.dropTestCount"), {a1}); }
inline QString dropTestEmpty() { return text(QStringLiteral("references.dropTestEmpty")); }
inline QString dropTestFailed() { return text(QStringLiteral("references.dropTestFailed")); }
inline QString dropTestHint() { return text(QStringLiteral("references.dropTestHint")); }
inline QString dropTestIdle() { return text(QStringLiteral("references.dropTestIdle")); }
inline QString dropTestUnsupported() { return text(QStringLiteral("references.dropTestUnsupported")); }
inline QString dropUnknown() { return text(QStringLiteral("references.dropUnknown")); }
// What was dropped is given as text and shown as it is. It may be long or technical, since nothing
// here shortens it.
inline QString dropUnrecognized(const QString &a1) { return format(QStringLiteral("references.dropUnrecognized"), {a1}); }
// A frame around a finished message. The message is not translated by this call, just the words
// around it.
inline QString error(const QString &a1) { return format(QStringLiteral("references.error"), {a1}); }
inline QString file() { return text(QStringLiteral("references.file")); }
inline QString linkTo() { return text(QStringLiteral("references.linkTo")); }
inline QString linkToTask() { return text(QStringLiteral("references.linkToTask")); }
inline QString loadFailed() { return text(QStringLiteral("references.loadFailed")); }
inline QString loading() { return text(QStringLiteral("references.loading")); }
inline QString mayBeBroken() { return text(QStringLiteral("references.mayBeBroken")); }
// noReferences() and noReferencesMatch() separate an empty collection from a filter that finds
// nothing; noResults() and noTasks() are further keys.
inline QString noReferences() { return text(QStringLiteral("references.noReferences")); }
inline QString noReferencesMatch() { return text(QStringLiteral("references.noReferencesMatch")); }
inline QString noResults() { return text(QStringLiteral("references.noResults")); }
inline QString noTasks() { return text(QStringLiteral("references.noTasks")); }
inline QString notOpened(const QString &a1) { return format(QStringLiteral("references.notOpened"), {a1}); }
inline QString open() { return text(QStringLiteral("references.open")); }
inline QString project() { return text(QStringLiteral("references.project")); }
inline QString searchReferences() { return text(QStringLiteral("references.searchReferences")); }
inline QString searchTasks() { return text(QStringLiteral("references.searchTasks")); }
// Three sections, archived, filed and inbox, in alphabetical order. The order on screen has to
// come from the caller.
inline QString sectionArchived() { return text(QStringLiteral("references.sectionArchived")); }
inline QString sectionFiled() { return text(QStringLiteral("references.sectionFiled")); }
inline QString sectionInbox() { return text(QStringLiteral("references.sectionInbox")); }
inline QString task() { return text(QStringLiteral("references.task")); }
// Email, event, file, note and URL each have a text here, and typeMenu() in between is not one of
// the types. Do not walk through these names as a list of types.
inline QString typeEmail() { return text(QStringLiteral("references.typeEmail")); }
inline QString typeEvent() { return text(QStringLiteral("references.typeEvent")); }
inline QString typeFile() { return text(QStringLiteral("references.typeFile")); }
inline QString typeMenu() { return text(QStringLiteral("references.typeMenu")); }
inline QString typeNote() { return text(QStringLiteral("references.typeNote")); }
inline QString typeUrl() { return text(QStringLiteral("references.typeUrl")); }
// The three unlink texts take different things: the area a text, the project nothing and the tasks
// a number. A shared helper for all three would have to treat them separately.
inline QString unlinkFromArea(const QString &a1) { return format(QStringLiteral("references.unlinkFromArea"), {a1}); }
inline QString unlinkFromProject() { return text(QStringLiteral("references.unlinkFromProject")); }
// The number tells how many tasks are affected and is not checked. A caller with 0 tasks should
// not offer this text.
inline QString unlinkFromTasks(qint64 a1) { return format(QStringLiteral("references.unlinkFromTasks"), {a1}); }
} // namespace References

namespace Repeat {
// deadline() and due() are two keys here, and sched() and scheduledDate() are two as well. The
// shorter one does not follow when the longer one is changed.
inline QString completion() { return text(QStringLiteral("repeat.completion")); }
inline QString deadline() { return text(QStringLiteral("repeat.deadline")); }
inline QString done() { return text(QStringLiteral("repeat.done")); }
inline QString due() { return text(QStringLiteral("repeat.due")); }
inline QString sched() { return text(QStringLiteral("repeat.sched")); }
inline QString scheduledDate() { return text(QStringLiteral("repeat.scheduledDate")); }
// Takes whole hours as a number; a fraction has to be dealt with before the call. setInFile()
// below is the text without a number.
inline QString everyHoursInFile(qint64 a1) { return format(QStringLiteral("repeat.everyHoursInFile"), {a1}); }
inline QString setInFile() { return text(QStringLiteral("repeat.setInFile")); }
} // namespace Repeat

namespace Scheduler {
// The day comes as text, so the caller formats it first, for example with DateText::shortDate().
// That function writes it in the interface language, which keeps the sentence in one language.
inline QString projectEndsBeforeTaskDue(const QString &day) { return format(QStringLiteral("scheduler.projectEndsBeforeTaskDue"), {day}); }
// The opposite case to the one above, with the same kind of argument. Since both take a day as
// text, a mix-up shows no error, just a wrong warning.
inline QString projectStartsAfterTask(const QString &day) { return format(QStringLiteral("scheduler.projectStartsAfterTask"), {day}); }
// Has no place for a reason, while eventFailed() below does.
inline QString applyFailed() { return text(QStringLiteral("scheduler.applyFailed")); }
inline QString clearAll() { return text(QStringLiteral("scheduler.clearAll")); }
inline QString createCalendarEvent() { return text(QStringLiteral("scheduler.createCalendarEvent")); }
// Day, month, week and year exist here in one form each. The plural forms are in Datetime, under
// other keys.
inline QString day() { return text(QStringLiteral("scheduler.day")); }
inline QString deferStart() { return text(QStringLiteral("scheduler.deferStart")); }
inline QString dueDeadline() { return text(QStringLiteral("scheduler.dueDeadline")); }
inline QString earliest() { return text(QStringLiteral("scheduler.earliest")); }
// TaskEditor::eventFailed() takes the same kind of argument and reads its own key.
inline QString eventFailed(const QString &a1) { return format(QStringLiteral("scheduler.eventFailed"), {a1}); }
inline QString every() { return text(QStringLiteral("scheduler.every")); }
inline QString from() { return text(QStringLiteral("scheduler.from")); }
inline QString latestDue() { return text(QStringLiteral("scheduler.latestDue")); }
inline QString month() { return text(QStringLiteral("scheduler.month")); }
inline QString noScheduledTasks() { return text(QStringLiteral("scheduler.noScheduledTasks")); }
inline QString personThing() { return text(QStringLiteral("scheduler.personThing")); }
inline QString scheduleProject() { return text(QStringLiteral("scheduler.scheduleProject")); }
inline QString scheduleTask() { return text(QStringLiteral("scheduler.scheduleTask")); }
inline QString selectCalendar() { return text(QStringLiteral("scheduler.selectCalendar")); }
inline QString state() { return text(QStringLiteral("scheduler.state")); }
// A fixed sentence: it does not say from which state to which. A caller that wants to show them
// has to add state texts itself.
inline QString stateWillChange() { return text(QStringLiteral("scheduler.stateWillChange")); }
inline QString tasks() { return text(QStringLiteral("scheduler.tasks")); }
inline QString tasksInProject() { return text(QStringLiteral("scheduler.tasksInProject")); }
inline QString useTaskDates() { return text(QStringLiteral("scheduler.useTaskDates")); }
inline QString week() { return text(QStringLiteral("scheduler.week")); }
inline QString year() { return text(QStringLiteral("scheduler.year")); }
} // namespace Scheduler

namespace Selection {
// Tasks::selectedCount() also takes a number for a selection but reads tasks.selectedCount. The
// two texts can differ.
inline QString tasksSelected(qint64 a1) { return format(QStringLiteral("selection.tasksSelected"), {a1}); }
} // namespace Selection

namespace Settings {
// The largest group besides Permissions and Projects to mix fixed texts, counted-free messages and
// pairs of title and message. Its arguments are all texts, so each of its formats uses "%@".
inline QString active() { return text(QStringLiteral("settings.active")); }
inline QString activeWorkspace() { return text(QStringLiteral("settings.activeWorkspace")); }
inline QString addArea() { return text(QStringLiteral("settings.addArea")); }
inline QString addContext() { return text(QStringLiteral("settings.addContext")); }
inline QString addDelegate() { return text(QStringLiteral("settings.addDelegate")); }
inline QString addProfile() { return text(QStringLiteral("settings.addProfile")); }
inline QString aeroSpace() { return text(QStringLiteral("settings.aeroSpace")); }
inline QString appleServices() { return text(QStringLiteral("settings.appleServices")); }
inline QString areaDir() { return text(QStringLiteral("settings.areaDir")); }
inline QString areaFolderOutside() { return text(QStringLiteral("settings.areaFolderOutside")); }
inline QString areaIcon() { return text(QStringLiteral("settings.areaIcon")); }
inline QString areaId() { return text(QStringLiteral("settings.areaId")); }
// The checks on an area's id and name have one text for each cause. areaIdTaken() and
// areaNameTaken() name the conflicting value; the rest are fixed.
inline QString areaIdInvalid() { return text(QStringLiteral("settings.areaIdInvalid")); }
// The argument is put in unquoted. If the value should stand in quotation marks, they belong in
// the text, in the form each language uses.
inline QString areaIdTaken(const QString &a1) { return format(QStringLiteral("settings.areaIdTaken"), {a1}); }
inline QString areaName() { return text(QStringLiteral("settings.areaName")); }
inline QString areaNameBlank() { return text(QStringLiteral("settings.areaNameBlank")); }
inline QString areaNameDots() { return text(QStringLiteral("settings.areaNameDots")); }
inline QString areaNameOneLine() { return text(QStringLiteral("settings.areaNameOneLine")); }
inline QString areaNameSlash() { return text(QStringLiteral("settings.areaNameSlash")); }
// Same shape as areaIdTaken(). The caller has to pass the value that matches the check, since an
// id and a name are both plain texts.
inline QString areaNameTaken(const QString &a1) { return format(QStringLiteral("settings.areaNameTaken"), {a1}); }
inline QString areasOfFocus() { return text(QStringLiteral("settings.areasOfFocus")); }
inline QString basicInfo() { return text(QStringLiteral("settings.basicInfo")); }
inline QString calendar() { return text(QStringLiteral("settings.calendar")); }
inline QString calendarsForGTD() { return text(QStringLiteral("settings.calendarsForGTD")); }
// This and restartToApply() below say opposite things about when a setting takes effect. Choose by
// how the setting behaves; neither function can tell.
inline QString changesApplyImmediately() { return text(QStringLiteral("settings.changesApplyImmediately")); }
inline QString checking() { return text(QStringLiteral("settings.checking")); }
inline QString failedToLoadConfig() { return text(QStringLiteral("settings.failedToLoadConfig")); }
inline QString failedToSaveProfile() { return text(QStringLiteral("settings.failedToSaveProfile")); }
inline QString ghosttyWindowTitleHelp() { return text(QStringLiteral("settings.ghosttyWindowTitleHelp")); }
inline QString halvornDaemon() { return text(QStringLiteral("settings.halvornDaemon")); }
inline QString configuration() { return text(QStringLiteral("settings.configuration")); }
inline QString connected() { return text(QStringLiteral("settings.connected")); }
inline QString contextIcon() { return text(QStringLiteral("settings.contextIcon")); }
inline QString contextName() { return text(QStringLiteral("settings.contextName")); }
inline QString contexts() { return text(QStringLiteral("settings.contexts")); }
inline QString contextsDescription() { return text(QStringLiteral("settings.contextsDescription")); }
inline QString contextTag() { return text(QStringLiteral("settings.contextTag")); }
inline QString defaultProfile() { return text(QStringLiteral("settings.defaultProfile")); }
inline QString delegates() { return text(QStringLiteral("settings.delegates")); }
inline QString delegatesTitle() { return text(QStringLiteral("settings.delegatesTitle")); }
inline QString details() { return text(QStringLiteral("settings.details")); }
inline QString directory() { return text(QStringLiteral("settings.directory")); }
inline QString directoryChanged() { return text(QStringLiteral("settings.directoryChanged")); }
// Two texts in order. If a language has to name the second one first, the sentence has to be built
// so that the order stays, because "%@" carries no number.
inline QString directoryChangedMessage(const QString &a1, const QString &a2) { return format(QStringLiteral("settings.directoryChangedMessage"), {a1, a2}); }
inline QString dontMove() { return text(QStringLiteral("settings.dontMove")); }
inline QString dragToReorder() { return text(QStringLiteral("settings.dragToReorder")); }
// For editing an area that already exists: the argument becomes part of the title. addArea() is
// the fixed text for a new one.
inline QString editAreaTitle(const QString &a1) { return format(QStringLiteral("settings.editAreaTitle"), {a1}); }
inline QString editDelegateTitle(const QString &a1) { return format(QStringLiteral("settings.editDelegateTitle"), {a1}); }
inline QString editProfile() { return text(QStringLiteral("settings.editProfile")); }
inline QString email() { return text(QStringLiteral("settings.email")); }
inline QString emailFolders() { return text(QStringLiteral("settings.emailFolders")); }
inline QString enterManually() { return text(QStringLiteral("settings.enterManually")); }
inline QString general() { return text(QStringLiteral("settings.general")); }
inline QString ghosttyTip() { return text(QStringLiteral("settings.ghosttyTip")); }
// The terminal's name is passed in, so one text serves for all of them.
inline QString terminalNotInstalled(const QString &a1) { return format(QStringLiteral("settings.terminalNotInstalled"), {a1}); }
inline QString gtdContexts() { return text(QStringLiteral("settings.gtdContexts")); }
inline QString gtdDirectory() { return text(QStringLiteral("settings.gtdDirectory")); }
inline QString gtdRoot() { return text(QStringLiteral("settings.gtdRoot")); }
inline QString icon() { return text(QStringLiteral("settings.icon")); }
inline QString id() { return text(QStringLiteral("settings.id")); }
inline QString identity() { return text(QStringLiteral("settings.identity")); }
inline QString inboxSources() { return text(QStringLiteral("settings.inboxSources")); }
inline QString inboxSourcesDescription() { return text(QStringLiteral("settings.inboxSourcesDescription")); }
inline QString integrations() { return text(QStringLiteral("settings.integrations")); }
// settings.language is a text of its own and at the same time the beginning of
// settings.language.danish. That works because keys are flat strings; in a nested table the same
// name could not hold both a text and further entries.
inline QString language() { return text(QStringLiteral("settings.language")); }
// Each language offered needs a key and a function of its own here. The name is looked up in the
// active language, so it reads as the table of that language writes it.
inline QString languageDanish() { return text(QStringLiteral("settings.language.danish")); }
inline QString languageEnglish() { return text(QStringLiteral("settings.language.english")); }
inline QString layout() { return text(QStringLiteral("settings.layout")); }
// Four layouts have a description: bottom tabs, compact, sidebar and top tabs. The short names of
// the layouts are not in this group's list.
inline QString layoutBottomTabsDescription() { return text(QStringLiteral("settings.layoutBottomTabsDescription")); }
inline QString layoutCompactDescription() { return text(QStringLiteral("settings.layoutCompactDescription")); }
inline QString layoutSidebarDescription() { return text(QStringLiteral("settings.layoutSidebarDescription")); }
inline QString layoutTopTabsDescription() { return text(QStringLiteral("settings.layoutTopTabsDescription")); }
inline QString linkCalendarsDescription() { return text(QStringLiteral("settings.linkCalendarsDescription")); }
inline QString linkedEmailFolders() { return text(QStringLiteral("settings.linkedEmailFolders")); }
inline QString loadingCalendars() { return text(QStringLiteral("settings.loadingCalendars")); }
inline QString loadingReminderLists() { return text(QStringLiteral("settings.loadingReminderLists")); }
inline QString mail() { return text(QStringLiteral("settings.mail")); }
inline QString microsoftTeams() { return text(QStringLiteral("settings.microsoftTeams")); }
inline QString migrate() { return text(QStringLiteral("settings.migrate")); }
inline QString migrateAreaReferences() { return text(QStringLiteral("settings.migrateAreaReferences")); }
inline QString migrateDescription() { return text(QStringLiteral("settings.migrateDescription")); }
inline QString migrateFromOldArea() { return text(QStringLiteral("settings.migrateFromOldArea")); }
// Two texts, the first filled in before the second. The call does not show which is the old and
// which the new area, so compare the text with the call before changing either.
inline QString migrateWarning(const QString &a1, const QString &a2) { return format(QStringLiteral("settings.migrateWarning"), {a1, a2}); }
inline QString moveFiles() { return text(QStringLiteral("settings.moveFiles")); }
// The reason is put in as text. moveIntoItself() and moveNameTaken() below are texts for two
// particular causes.
inline QString moveFilesFailed(const QString &a1) { return format(QStringLiteral("settings.moveFilesFailed"), {a1}); }
inline QString moveFilesQuestion() { return text(QStringLiteral("settings.moveFilesQuestion")); }
inline QString moveIntoItself() { return text(QStringLiteral("settings.moveIntoItself")); }
// The name that is already in use goes in for "%@"; moveIntoItself() above needs none.
inline QString moveNameTaken(const QString &a1) { return format(QStringLiteral("settings.moveNameTaken"), {a1}); }
inline QString newProfile() { return text(QStringLiteral("settings.newProfile")); }
inline QString noEmailFoldersLinked() { return text(QStringLiteral("settings.noEmailFoldersLinked")); }
// noneAssigned() and noneConfigured() are separate keys, so "none" can agree with its noun in
// languages where that matters.
inline QString noneAssigned() { return text(QStringLiteral("settings.noneAssigned")); }
inline QString noneConfigured() { return text(QStringLiteral("settings.noneConfigured")); }
inline QString noProfilesConfigured() { return text(QStringLiteral("settings.noProfilesConfigured")); }
inline QString noReminderListsAvailable() { return text(QStringLiteral("settings.noReminderListsAvailable")); }
inline QString notAvailable() { return text(QStringLiteral("settings.notAvailable")); }
inline QString notRunning() { return text(QStringLiteral("settings.notRunning")); }
inline QString notesRoot() { return text(QStringLiteral("settings.notesRoot")); }
inline QString oldAreaId() { return text(QStringLiteral("settings.oldAreaId")); }
inline QString organization() { return text(QStringLiteral("settings.organization")); }
inline QString paths() { return text(QStringLiteral("settings.paths")); }
inline QString phone() { return text(QStringLiteral("settings.phone")); }
inline QString profile() { return text(QStringLiteral("settings.profile")); }
inline QString profiles() { return text(QStringLiteral("settings.profiles")); }
inline QString reminderListsForGTD() { return text(QStringLiteral("settings.reminderListsForGTD")); }
inline QString reminders() { return text(QStringLiteral("settings.reminders")); }
inline QString removeArea() { return text(QStringLiteral("settings.removeArea")); }
// Two texts. The title below has no argument, so the message alone says what is being removed.
inline QString removeAreaMessage(const QString &a1, const QString &a2) { return format(QStringLiteral("settings.removeAreaMessage"), {a1, a2}); }
inline QString removeAreaTitle() { return text(QStringLiteral("settings.removeAreaTitle")); }
// Built like removeAreaMessage(), with two texts and a fixed title. The keys are separate, so the
// consequences can be worded differently for a profile.
inline QString removeProfileMessage(const QString &a1, const QString &a2) { return format(QStringLiteral("settings.removeProfileMessage"), {a1, a2}); }
inline QString removeProfileTitle() { return text(QStringLiteral("settings.removeProfileTitle")); }
inline QString responsibilities() { return text(QStringLiteral("settings.responsibilities")); }
inline QString restartToApply() { return text(QStringLiteral("settings.restartToApply")); }
inline QString reviewQuestions() { return text(QStringLiteral("settings.reviewQuestions")); }
// saveFailed() and saveUnanswered() are separate texts, and a caller that waits for an answer
// needs both. Neither gives a reason.
inline QString saveFailed() { return text(QStringLiteral("settings.saveFailed")); }
inline QString saveUnanswered() { return text(QStringLiteral("settings.saveUnanswered")); }
inline QString saved() { return text(QStringLiteral("settings.saved")); }
// The caption and the placeholder below are two keys; the field shows its hint through the second.
inline QString searchContacts() { return text(QStringLiteral("settings.searchContacts")); }
inline QString searchContactsPlaceholder() { return text(QStringLiteral("settings.searchContactsPlaceholder")); }
inline QString selectAreaToView() { return text(QStringLiteral("settings.selectAreaToView")); }
inline QString selectCalendars() { return text(QStringLiteral("settings.selectCalendars")); }
inline QString selectGtdDirectory() { return text(QStringLiteral("settings.selectGtdDirectory")); }
inline QString selectReminderLists() { return text(QStringLiteral("settings.selectReminderLists")); }
inline QString slack() { return text(QStringLiteral("settings.slack")); }
inline QString standards() { return text(QStringLiteral("settings.standards")); }
inline QString statistics() { return text(QStringLiteral("settings.statistics")); }
inline QString status() { return text(QStringLiteral("settings.status")); }
inline QString timezone() { return text(QStringLiteral("settings.timezone")); }
inline QString updateFromContacts() { return text(QStringLiteral("settings.updateFromContacts")); }
inline QString use() { return text(QStringLiteral("settings.use")); }
inline QString waitingForDescription() { return text(QStringLiteral("settings.waitingForDescription")); }
inline QString windowTitleOptional() { return text(QStringLiteral("settings.windowTitleOptional")); }
inline QString workspaceProfiles() { return text(QStringLiteral("settings.workspaceProfiles")); }
inline QString workspaceProfilesDescription() { return text(QStringLiteral("settings.workspaceProfilesDescription")); }
} // namespace Settings

namespace Setup {
// Both texts are fixed and do not list which components are meant.
inline QString componentsNeedConfig() { return text(QStringLiteral("setup.componentsNeedConfig")); }
inline QString setupRequired() { return text(QStringLiteral("setup.setupRequired")); }
} // namespace Setup

namespace State {
// These are words to show for a state and they change with the active language. Values written to
// a file or compared in code have to be something else, or they would stop matching under another
// language.
inline QString cancelled() { return text(QStringLiteral("state.cancelled")); }
inline QString done() { return text(QStringLiteral("state.done")); }
inline QString next() { return text(QStringLiteral("state.next")); }
inline QString nextDescription() { return text(QStringLiteral("state.nextDescription")); }
inline QString project() { return text(QStringLiteral("state.project")); }
inline QString someday() { return text(QStringLiteral("state.someday")); }
inline QString somedayDescription() { return text(QStringLiteral("state.somedayDescription")); }
inline QString todo() { return text(QStringLiteral("state.todo")); }
inline QString todoDescription() { return text(QStringLiteral("state.todoDescription")); }
inline QString waiting() { return text(QStringLiteral("state.waiting")); }
inline QString waitingDescription() { return text(QStringLiteral("state.waitingDescription")); }
} // namespace State

namespace Stats {
// Five captions, and seven subtitles further down. A subtitle is named after what it says and not
// after its caption, so which one goes with which figure is decided where they are shown.
inline QString focus() { return text(QStringLiteral("stats.focus")); }
inline QString inbox() { return text(QStringLiteral("stats.inbox")); }
inline QString next() { return text(QStringLiteral("stats.next")); }
inline QString overdue() { return text(QStringLiteral("stats.overdue")); }
// The subtitle keys have an extra level, stats.subtitle.actions, and they take no number. The
// figure itself has to be shown separately.
inline QString subtitleActions() { return text(QStringLiteral("stats.subtitle.actions")); }
inline QString subtitleForOthers() { return text(QStringLiteral("stats.subtitle.forOthers")); }
// subtitleInboxZero() and subtitleNone() are two different texts for a count of 0, and the caller
// picks the one that fits the figure.
inline QString subtitleInboxZero() { return text(QStringLiteral("stats.subtitle.inboxZero")); }
inline QString subtitleNeedAttention() { return text(QStringLiteral("stats.subtitle.needAttention")); }
inline QString subtitleNone() { return text(QStringLiteral("stats.subtitle.none")); }
inline QString subtitlePrioritized() { return text(QStringLiteral("stats.subtitle.prioritized")); }
inline QString subtitleToProcess() { return text(QStringLiteral("stats.subtitle.toProcess")); }
inline QString waiting() { return text(QStringLiteral("stats.waiting")); }
} // namespace Stats

namespace TaskDetail {
// Delegates::noArea() is another key with the same name.
inline QString noArea() { return text(QStringLiteral("taskDetail.noArea")); }
// removeFocus() and setFocus() are a pair, and the caller chooses by whether the task has the
// focus now.
inline QString removeFocus() { return text(QStringLiteral("taskDetail.removeFocus")); }
inline QString setFocus() { return text(QStringLiteral("taskDetail.setFocus")); }
inline QString state() { return text(QStringLiteral("taskDetail.state")); }
inline QString taskTitle() { return text(QStringLiteral("taskDetail.taskTitle")); }
} // namespace TaskDetail

namespace TaskEditor {
// The one text in this group with an argument. noAnswer(), projectFailed() and saveFailed() are
// fixed.
inline QString eventFailed(const QString &a1) { return format(QStringLiteral("taskEditor.eventFailed"), {a1}); }
inline QString noAnswer() { return text(QStringLiteral("taskEditor.noAnswer")); }
inline QString projectFailed() { return text(QStringLiteral("taskEditor.projectFailed")); }
inline QString saveFailed() { return text(QStringLiteral("taskEditor.saveFailed")); }
// For the time while a save is running. Nothing here ends that state, so the caller has to replace
// the text itself when the answer comes or fails to come.
inline QString saving() { return text(QStringLiteral("taskEditor.saving")); }
} // namespace TaskEditor

namespace Tasks {
// Two prefixes in this group have a further level: tasks.filter. and tasks.sort. Their functions
// begin with filter and sort.
inline QString addNoteOptional() { return text(QStringLiteral("tasks.addNoteOptional")); }
inline QString archive() { return text(QStringLiteral("tasks.archive")); }
inline QString areaOfFocus() { return text(QStringLiteral("tasks.areaOfFocus")); }
inline QString clearSelection() { return text(QStringLiteral("tasks.clearSelection")); }
inline QString collapse() { return text(QStringLiteral("tasks.collapse")); }
inline QString collapseAllGroups() { return text(QStringLiteral("tasks.collapseAllGroups")); }
// Fills the number into tasks.count. For a part of a whole there is ofTotal(), and for a selection
// selectedCount().
inline QString count(qint64 a1) { return format(QStringLiteral("tasks.count"), {a1}); }
inline QString create() { return text(QStringLiteral("tasks.create")); }
inline QString delete_() { return text(QStringLiteral("tasks.delete")); }
// Here the message is fixed and the title below takes the number, the reverse of the remove texts
// in Settings.
inline QString deleteSelectedMessage() { return text(QStringLiteral("tasks.deleteSelectedMessage")); }
// The number of selected tasks is part of the title, so the title has to be built when the
// question is asked and not earlier.
inline QString deleteSelectedTitle(qint64 a1) { return format(QStringLiteral("tasks.deleteSelectedTitle"), {a1}); }
inline QString description() { return text(QStringLiteral("tasks.description")); }
inline QString editTask() { return text(QStringLiteral("tasks.editTask")); }
inline QString expand() { return text(QStringLiteral("tasks.expand")); }
inline QString expandAllGroups() { return text(QStringLiteral("tasks.expandAllGroups")); }
// filterAll() and filterAllAreas() are two keys: tasks.filter.all and tasks.filter.allAreas. The
// first does not cover the second.
inline QString filterAll() { return text(QStringLiteral("tasks.filter.all")); }
inline QString filterAllAreas() { return text(QStringLiteral("tasks.filter.allAreas")); }
inline QString filterArea() { return text(QStringLiteral("tasks.filter.area")); }
inline QString filterState() { return text(QStringLiteral("tasks.filter.state")); }
inline QString focus() { return text(QStringLiteral("tasks.focus")); }
inline QString focused() { return text(QStringLiteral("tasks.focused")); }
inline QString loading() { return text(QStringLiteral("tasks.loading")); }
inline QString move() { return text(QStringLiteral("tasks.move")); }
inline QString newProject() { return text(QStringLiteral("tasks.newProject")); }
inline QString nextActions() { return text(QStringLiteral("tasks.nextActions")); }
inline QString noActiveTasks() { return text(QStringLiteral("tasks.noActiveTasks")); }
inline QString noProjectAreaOnly() { return text(QStringLiteral("tasks.noProjectAreaOnly")); }
inline QString noTasksMatch() { return text(QStringLiteral("tasks.noTasksMatch")); }
// The same key as L::tasksOfTotal(), with the same order: the part first, the whole second. Either
// function gives the same text for the same two numbers.
inline QString ofTotal(qint64 a1, qint64 a2) { return format(QStringLiteral("tasks.ofTotal"), {a1, a2}); }
inline QString project() { return text(QStringLiteral("tasks.project")); }
inline QString projectTitle() { return text(QStringLiteral("tasks.projectTitle")); }
inline QString refresh() { return text(QStringLiteral("tasks.refresh")); }
inline QString removeFromProject() { return text(QStringLiteral("tasks.removeFromProject")); }
inline QString search() { return text(QStringLiteral("tasks.search")); }
inline QString selectAll() { return text(QStringLiteral("tasks.selectAll")); }
inline QString selectArea() { return text(QStringLiteral("tasks.selectArea")); }
// For 1 the same format is used as for many. Selection::tasksSelected() is a similar text with its
// own key.
inline QString selectedCount(qint64 a1) { return format(QStringLiteral("tasks.selectedCount"), {a1}); }
inline QString selectTask() { return text(QStringLiteral("tasks.selectTask")); }
// tasks.sort is both a text and the beginning of the seven keys that follow, as with
// settings.language. Removing it would not affect the others.
inline QString sort() { return text(QStringLiteral("tasks.sort")); }
// Area, created, deadline, focus, project, state and title each have a text. The direction of
// sorting is not part of any of them by name.
inline QString sortArea() { return text(QStringLiteral("tasks.sort.area")); }
inline QString sortCreated() { return text(QStringLiteral("tasks.sort.created")); }
inline QString sortDeadline() { return text(QStringLiteral("tasks.sort.deadline")); }
inline QString sortFocus() { return text(QStringLiteral("tasks.sort.focus")); }
inline QString sortProject() { return text(QStringLiteral("tasks.sort.project")); }
inline QString sortState() { return text(QStringLiteral("tasks.sort.state")); }
inline QString sortTitle() { return text(QStringLiteral("tasks.sort.title")); }
// These two name the view that a click leads to, so the text has to be the opposite of the view
// being shown.
inline QString switchToBoardView() { return text(QStringLiteral("tasks.switchToBoardView")); }
inline QString switchToListView() { return text(QStringLiteral("tasks.switchToListView")); }
inline QString task() { return text(QStringLiteral("tasks.task")); }
// The group and the last part of the key are both tasks, so the key reads tasks.tasks. title() is
// a separate key.
inline QString tasks() { return text(QStringLiteral("tasks.tasks")); }
inline QString taskTitle() { return text(QStringLiteral("tasks.taskTitle")); }
inline QString title() { return text(QStringLiteral("tasks.title")); }
inline QString toggleFocus() { return text(QStringLiteral("tasks.toggleFocus")); }
} // namespace Tasks

namespace UniversalWindow {
// The texts for one window: modes, search scopes, shortcuts and headings. They are separate from
// the Nav and Window groups even where the words are the same.
inline QString agenda() { return text(QStringLiteral("universalWindow.agenda")); }
inline QString capture() { return text(QStringLiteral("universalWindow.capture")); }
inline QString clearSearch() { return text(QStringLiteral("universalWindow.clearSearch")); }
// close(), closeHelp() and closeWindow() are three keys for three different things to close.
inline QString close() { return text(QStringLiteral("universalWindow.close")); }
inline QString closeHelp() { return text(QStringLiteral("universalWindow.closeHelp")); }
inline QString closeWindow() { return text(QStringLiteral("universalWindow.closeWindow")); }
// The number is filled in as it is and is not checked against anything.
inline QString comingSoonInPhase(qint64 a1) { return format(QStringLiteral("universalWindow.comingSoonInPhase"), {a1}); }
// The key comes as a text for "%@". The name of the modifier belongs in the looked-up text, where
// a language can write it in its own way.
inline QString ctrlKey(const QString &a1) { return format(QStringLiteral("universalWindow.ctrlKey"), {a1}); }
inline QString footerHint() { return text(QStringLiteral("universalWindow.footerHint")); }
inline QString kanban() { return text(QStringLiteral("universalWindow.kanban")); }
inline QString keyboardShortcuts() { return text(QStringLiteral("universalWindow.keyboardShortcuts")); }
inline QString lists() { return text(QStringLiteral("universalWindow.lists")); }
// The argument should already be translated, for example the result of agenda() above. Otherwise a
// translated heading would contain an English word.
inline QString modeHeading(const QString &a1) { return format(QStringLiteral("universalWindow.modeHeading"), {a1}); }
inline QString modeSwitching() { return text(QStringLiteral("universalWindow.modeSwitching")); }
// nextResult() and previousResult() are a pair; results() is the heading and takes no count.
inline QString nextResult() { return text(QStringLiteral("universalWindow.nextResult")); }
inline QString open() { return text(QStringLiteral("universalWindow.open")); }
inline QString openSelected() { return text(QStringLiteral("universalWindow.openSelected")); }
inline QString previousResult() { return text(QStringLiteral("universalWindow.previousResult")); }
inline QString results() { return text(QStringLiteral("universalWindow.results")); }
inline QString review() { return text(QStringLiteral("universalWindow.review")); }
// Seven scopes, in alphabetical order: actions, all, areas, checklists, delegates, projects and
// tasks. Their order on screen is decided elsewhere, so adding one here does not make it appear.
inline QString scopeActions() { return text(QStringLiteral("universalWindow.scopeActions")); }
inline QString scopeAll() { return text(QStringLiteral("universalWindow.scopeAll")); }
inline QString scopeAreas() { return text(QStringLiteral("universalWindow.scopeAreas")); }
inline QString scopeChecklists() { return text(QStringLiteral("universalWindow.scopeChecklists")); }
inline QString scopeDelegates() { return text(QStringLiteral("universalWindow.scopeDelegates")); }
inline QString scopeProjects() { return text(QStringLiteral("universalWindow.scopeProjects")); }
inline QString scopeTasks() { return text(QStringLiteral("universalWindow.scopeTasks")); }
inline QString search() { return text(QStringLiteral("universalWindow.search")); }
inline QString searchPlaceholder() { return text(QStringLiteral("universalWindow.searchPlaceholder")); }
inline QString selectToPreview() { return text(QStringLiteral("universalWindow.selectToPreview")); }
inline QString showShortcuts() { return text(QStringLiteral("universalWindow.showShortcuts")); }
// The number of steps goes in as it is, so the wording has to suit 1 as well.
inline QString stepCount(qint64 a1) { return format(QStringLiteral("universalWindow.stepCount"), {a1}); }
} // namespace UniversalWindow

namespace Validation {
// A fixed sentence that explains a rule. The rule itself is not checked here, so the text and the
// check have to be kept in step by hand.
inline QString nextRequiresDate() { return text(QStringLiteral("validation.nextRequiresDate")); }
} // namespace Validation

namespace Weekday {
// The days stand in alphabetical order of their short names, not in the order of the week, so an
// index cannot be used on this list. QDate::dayOfWeek() counts from 1 for Monday to 7 for Sunday,
// and each number has to be matched to its function. Single letters can repeat, as with Tuesday
// and Thursday in English, so they do not identify a day.
inline QString friLetter() { return text(QStringLiteral("weekday.friLetter")); }
// The short forms come from the language table, as the letters do, and not from QLocale, which
// DateText uses for its names. The two may abbreviate a day differently.
inline QString friShort() { return text(QStringLiteral("weekday.friShort")); }
inline QString monLetter() { return text(QStringLiteral("weekday.monLetter")); }
inline QString monShort() { return text(QStringLiteral("weekday.monShort")); }
inline QString satLetter() { return text(QStringLiteral("weekday.satLetter")); }
inline QString satShort() { return text(QStringLiteral("weekday.satShort")); }
inline QString sunLetter() { return text(QStringLiteral("weekday.sunLetter")); }
inline QString sunShort() { return text(QStringLiteral("weekday.sunShort")); }
inline QString thuLetter() { return text(QStringLiteral("weekday.thuLetter")); }
inline QString thuShort() { return text(QStringLiteral("weekday.thuShort")); }
inline QString tueLetter() { return text(QStringLiteral("weekday.tueLetter")); }
inline QString tueShort() { return text(QStringLiteral("weekday.tueShort")); }
inline QString wedLetter() { return text(QStringLiteral("weekday.wedLetter")); }
inline QString wedShort() { return text(QStringLiteral("weekday.wedShort")); }
} // namespace Weekday

namespace Welcome {
// Nothing in this group takes an argument, so a greeting cannot contain a name.
inline QString globalCapture() { return text(QStringLiteral("welcome.globalCapture")); }
// Four greetings, for afternoon, evening, late and morning. The hours at which one gives way to
// the next are chosen by the caller; nothing here reads the time.
inline QString greetingAfternoon() { return text(QStringLiteral("welcome.greeting.afternoon")); }
inline QString greetingEvening() { return text(QStringLiteral("welcome.greeting.evening")); }
inline QString greetingLate() { return text(QStringLiteral("welcome.greeting.late")); }
inline QString greetingMorning() { return text(QStringLiteral("welcome.greeting.morning")); }
inline QString quickActions() { return text(QStringLiteral("welcome.quickActions")); }
inline QString quit() { return text(QStringLiteral("welcome.quit")); }
inline QString settings() { return text(QStringLiteral("welcome.settings")); }
} // namespace Welcome

namespace Window {
// The texts for windows are separate from those for menu entries and pages. A window that is
// looked up again by its title would no longer be found after the language changes, so use
// something fixed for that.
inline QString capture() { return text(QStringLiteral("window.capture")); }
inline QString focus() { return text(QStringLiteral("window.focus")); }
inline QString inbox() { return text(QStringLiteral("window.inbox")); }
inline QString onboarding() { return text(QStringLiteral("window.onboarding")); }
inline QString projects() { return text(QStringLiteral("window.projects")); }
inline QString referenceDropTest() { return text(QStringLiteral("window.referenceDropTest")); }
inline QString settings() { return text(QStringLiteral("window.settings")); }
// onboarding() and setupAssistant() are two keys, and Menu::setupAssistant() is a third.
inline QString setupAssistant() { return text(QStringLiteral("window.setupAssistant")); }
inline QString tasks() { return text(QStringLiteral("window.tasks")); }
inline QString today() { return text(QStringLiteral("window.today")); }
inline QString universal() { return text(QStringLiteral("window.universal")); }
} // namespace Window

namespace Workspace {
// loading() is a text to show for the time before the workspaces are known, and noWorkspace() is
// for when there is none. An empty list alone does not tell the two apart.
inline QString loading() { return text(QStringLiteral("workspace.loading")); }
inline QString noWorkspace() { return text(QStringLiteral("workspace.noWorkspace")); }
inline QString personalOnly() { return text(QStringLiteral("workspace.personalOnly")); }
// Tasks::selectAll() and Keybinding::selectAll() have the same name and other keys.
inline QString selectAll() { return text(QStringLiteral("workspace.selectAll")); }
// The number is filled into one format for all counts. For 0 a caller can use noWorkspace()
// instead, since this function would show the 0.
inline QString workspaceCount(qint64 a1) { return format(QStringLiteral("workspace.workspaceCount"), {a1}); }
} // namespace Workspace

} // namespace L
