/*
 * Builds a table of named sheet openers on matching sample records and runs chosen ones through a
 * fixed open, wait, look and close cycle. pick() selects entries from the table by name, and
 * eachOpened() calls their openers one after another over the given parent. An opener has to
 * return a sheet that is already being shown, because eachOpened() only waits for it. Openers
 * capture the records by value, so a picked case stays usable after the table is gone.
 */
#include "SheetCases.h"

#include "ScreenSettle.h"

#include "base/L.h"
#include "capture/BuildProjectSheet.h"
#include "capture/CaptureContext.h"
#include "capture/GTDCaptureSheet.h"
#include "capture/ModularCaptureSheet.h"
#include "checklists/ChecklistDetailSheet.h"
#include "checklists/ChecklistPicker.h"
#include "checklists/ChecklistTemplate.h"
#include "checklists/ImportChecklistSheet.h"
#include "clarify/ClarifySheet.h"
#include "clarify/CreateCalendarEventSheet.h"
#include "clarify/UniversalScheduler.h"
#include "clarify/UniversalTaskEditSheet.h"
#include "data/AreaOption.h"
#include "data/Delegate.h"
#include "data/GTDReferenceModel.h"
#include "data/ProjectItem.h"
#include "data/ProjectOption.h"
#include "data/TaskItem.h"
#include "delegates/AreaEntry.h"
#include "delegates/DelegateEditSheet.h"
#include "delegates/NewDelegateSheet.h"
#include "delegates/ProjectEntry.h"
#include "kit/WaitingDelegateSheet.h"
#include "kit/sections/TaskClarifySheet.h"
#include "projects/CreateProjectSheet.h"
#include "projects/EditProjectSheet.h"
#include "references/LinkToTaskSheet.h"
#include "settings/AddAreaSheet.h"
#include "settings/AddContextSheet.h"
#include "settings/AddDelegateSheet.h"
#include "settings/ConfigAreaItem.h"
#include "settings/DelegateItem.h"
#include "settings/EditAreaSheet.h"
#include "settings/EditDelegateSheet.h"
#include "settings/ProfileEditorSheet.h"

#include <QDateTime>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace SheetCases {

namespace {

// `sheet` opened over its window, to be deleted when it closes.
QWidget *opened(QDialog *sheet)
{
    // Must be set before the sheet can close. From then on the sheet destroys itself, so a caller
    // that looks at it later needs a guarded pointer, as eachOpened() uses.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // open() shows the dialog modal to its window and returns at once, where exec() would block
    // here until the sheet was closed.
    sheet->open();
    return sheet;
}

// The scheduler of a next action, with `due` as its current due date when
// valid.
QWidget *scheduler(QWidget *parent, const QDateTime &due)
{
    SchedulerState::Input input;
    input.objectId = QStringLiteral("task-copy");
    input.objectTitle = QStringLiteral("Write the landing copy");
    input.objectState = QStringLiteral("NEXT");
    // An invalid date leaves currentDue untouched, so the scheduler opens as for a task without a
    // due date.
    if (due.isValid())
        input.currentDue = due;
    // Not passed through opened(): present() itself yields the sheet that eachOpened() waits for.
    return UniversalScheduler::present(input, parent, {});
}

// The fixture tree's records the sheets are opened on.
struct Records
{
    // The same area, project and person appear here in several types, because each sheet takes its
    // own. Their ids must agree across the types, or a sheet would be opened on a project whose
    // area is not in its list.
    AreaOption work;
    ProjectOption launch;
    ProjectItem launchItem;
    TaskItem milk;
    Delegate anna;
    QList<AreaEntry> areas;
    QList<ProjectEntry> projects;
    GTDReferenceModel reference;
    ConfigAreaItem area;
    DelegateItem person;
};

// Fills in every record afresh, with "work", "proj-launch" and "anna" as the ids that tie them
// together: the project names its area, and the delegate names both.
Records records()
{
    Records r;
    r.work.id = QStringLiteral("work");
    r.work.name = QStringLiteral("Work");
    r.launch.id = QStringLiteral("proj-launch");
    r.launch.title = QStringLiteral("Launch site");
    r.launch.areaId = QStringLiteral("work");
    // Both ids get the one value, so the project is found by either.
    r.launchItem.id = r.launchItem.taskId = QStringLiteral("proj-launch");
    r.launchItem.title = QStringLiteral("Launch site");
    r.launchItem.areaId = QStringLiteral("work");
    // Goes in through the property map rather than a field of its own; "edit-project" is the case
    // that opens on this item.
    r.launchItem.properties.insert(QStringLiteral("OUTCOME"), QStringLiteral("The new site is live"));
    r.milk.taskId = QStringLiteral("inbox-milk");
    r.milk.title = QStringLiteral("Buy milk");
    r.anna.id = QStringLiteral("anna");
    r.anna.name = QStringLiteral("Anna");
    r.anna.areaId = QStringLiteral("work");
    // Has to match the id in `projects`, as "edit-delegate" receives this person together with
    // that list.
    r.anna.projectIds = {QStringLiteral("proj-launch")};
    r.anna.notes = QStringLiteral("Web designer");
    r.areas = {{QStringLiteral("work"), QStringLiteral("Work"), QString(), 1}};
    r.projects = {{QStringLiteral("proj-launch"), QStringLiteral("Launch site"), QStringLiteral("work"), QString(), 1}};
    r.reference.id = QStringLiteral("ref-1");
    r.reference.title = QStringLiteral("Design notes");
    r.reference.uri = QStringLiteral("https://example.org/design");
    r.area.id = QStringLiteral("work");
    r.area.name = QStringLiteral("Work");
    r.area.color = QStringLiteral("#FE9C12");
    r.person.personId = QStringLiteral("anna");
    r.person.name = QStringLiteral("Anna");
    r.person.email = QStringLiteral("anna@example.org");
    return r;
}

// Every sheet of the table.
std::vector<SheetCase> all()
{
    // One copy serves the whole table; the lambdas that need it capture it by value, since this
    // local ends with the function while the openers are called later.
    const Records r = records();
    return {
        {"task-editor",
         [](QWidget *parent) -> QWidget * { return UniversalTaskEditSheet::openFor(QStringLiteral("task-copy"), parent); }},
        {"capture-task",
         [](QWidget *parent) -> QWidget * {
             GTDCaptureSheet::Options options;
             options.mode = CaptureMode::full;
             return opened(new GTDCaptureSheet(options, parent));
         }},
        {"capture-project",
         [](QWidget *parent) -> QWidget * {
             GTDCaptureSheet::Options options;
             // The mode is left at its default here; "capture-task" does the reverse, setting the
             // mode and leaving the item type.
             options.itemType = CaptureItemType::project;
             return opened(new GTDCaptureSheet(options, parent));
         }},
        {"capture-in-project",
         [](QWidget *parent) -> QWidget * {
             CaptureContext context;
             // The optional parts of the sheet are switched on together, so one opening shows them
             // all.
             context.showOutcome = context.showSchedule = context.showWaitingFor = context.showFocus = true;
             context.showLocation = context.showDescription = true;
             context.presetProjectId = QStringLiteral("proj-launch");
             // Looked up when the sheet opens, not when the table is built, so the label follows
             // the language active at that moment.
             context.titleLabel = L::text(QStringLiteral("capture.whatNeedsDone"));
             context.titlePlaceholder = L::text(QStringLiteral("capture.taskTitle"));
             return opened(new ModularCaptureSheet(context, false, {}, parent));
         }},
        {"build-project",
         [](QWidget *parent) -> QWidget * {
             return opened(new BuildProjectSheet(QStringLiteral("task-passport"), QStringLiteral("Renew passport"),
                                                 QStringLiteral("work"), {}, parent));
         }},
        {"new-project",
         [r](QWidget *parent) -> QWidget * { return opened(new CreateProjectSheet({r.work}, parent)); }},
        {"edit-project",
         [r](QWidget *parent) -> QWidget * {
             return opened(new EditProjectSheet(r.launchItem, {r.work}, parent));
         }},
        {"clarify",
         [r](QWidget *parent) -> QWidget * {
             return opened(new ClarifySheet(r.milk, {r.work}, {r.launch}, {}, {}, parent));
         }},
        {"clarify-from-board",
         [](QWidget *parent) -> QWidget * {
             return opened(new TaskClarifySheet(QStringLiteral("task-host"), QStringLiteral("Pick a host"),
                                                QStringLiteral("TODO"), {}, parent));
         }},
        {"waiting-for",
         [](QWidget *parent) -> QWidget * {
             return opened(new WaitingDelegateSheet(QStringLiteral("task-quote"),
                                                    QStringLiteral("Quote from the hosting company"), parent));
         }},
        {"calendar-event",
         [](QWidget *parent) -> QWidget * {
             // As with the scheduler, present() creates and shows the sheet, so it needs no
             // opened().
             return CreateCalendarEventSheet::present({QStringLiteral("Personal")}, QStringLiteral("Buy milk"), parent);
         }},
        {"scheduler", [](QWidget *parent) -> QWidget * { return scheduler(parent, QDateTime()); }},
        {"scheduler-with-due",
         [](QWidget *parent) -> QWidget * { return scheduler(parent, QDateTime::currentDateTime().addDays(2)); }},
        {"new-delegate",
         [r](QWidget *parent) -> QWidget * { return opened(new NewDelegateSheet(r.areas, {}, {}, parent)); }},
        {"edit-delegate",
         [r](QWidget *parent) -> QWidget * {
             return opened(new DelegateEditSheet(r.anna, r.areas, r.projects, {}, {}, parent));
         }},
        {"checklist",
         [](QWidget *parent) -> QWidget * {
             ChecklistTemplate weekly;
             // The three identifiers share one value, so the template is the same checklist
             // whichever of them the sheet looks it up by.
             weekly.id = weekly.checklistId = weekly.slug = QStringLiteral("weekly-review");
             weekly.title = QStringLiteral("Weekly review");
             weekly.description = QStringLiteral("Get clear, get current, get creative");
             return opened(new ChecklistDetailSheet(weekly, {}, parent));
         }},
        {"checklist-picker", [](QWidget *parent) -> QWidget * { return ChecklistPicker::present(parent); }},
        {"import-checklist", [](QWidget *parent) -> QWidget * { return opened(new ImportChecklistSheet({}, parent)); }},
        {"link-reference",
         [r](QWidget *parent) -> QWidget * { return opened(new LinkToTaskSheet(r.reference, parent)); }},
        {"settings-add-area", [](QWidget *parent) -> QWidget * { return opened(new AddAreaSheet({}, parent)); }},
        {"settings-edit-area",
         [r](QWidget *parent) -> QWidget * { return opened(new EditAreaSheet(r.area, {}, parent)); }},
        {"settings-add-context",
         [](QWidget *parent) -> QWidget * {
             return opened(new AddContextSheet(QStringLiteral("@email"), QStringLiteral("Email"), QString(), parent));
         }},
        {"settings-add-delegate", [](QWidget *parent) -> QWidget * { return opened(new AddDelegateSheet(parent)); }},
        {"settings-edit-delegate",
         [r](QWidget *parent) -> QWidget * { return opened(new EditDelegateSheet(r.person, parent)); }},
        {"new-profile",
         [](QWidget *parent) -> QWidget * { return opened(new ProfileEditorSheet(std::nullopt, parent)); }},
    };
}

} // namespace

// Looks each name up in a fresh table and copies the match. A name given twice yields two entries,
// and an empty list yields none.
std::vector<SheetCase> pick(const QStringList &names)
{
    const std::vector<SheetCase> table = all();
    std::vector<SheetCase> chosen;
    for (const QString &name : names) {
        const auto found = std::find_if(table.begin(), table.end(),
                                        [&name](const SheetCase &c) { return name == QLatin1String(c.name); });
        // EXPECT rather than ASSERT: the test is marked failed but the remaining names are still
        // looked up, and ASSERT could not be used in a function that returns a value.
        EXPECT_NE(found, table.end()) << "no sheet " << name.toStdString();
        if (found != table.end())
            chosen.push_back(*found);
    }
    return chosen;
}

// Returns void because the ASSERT macros leave a function with a plain return. The failure ends
// only this function, so the caller has to check for it before going on.
void eachOpened(const std::vector<SheetCase> &sheets, QWidget *parent,
                const std::function<void(const SheetCase &c, QWidget *sheet)> &look,
                const std::function<void()> &prepare)
{
    for (const SheetCase &c : sheets) {
        SCOPED_TRACE(c.name);
        // Runs before every sheet, not once. An empty std::function throws when called, hence the
        // test.
        if (prepare)
            prepare();
        // Guarded, because the sheet may delete itself on closing: if `look` has it destroyed, the
        // pointer turns null instead of dangling.
        QPointer<QWidget> sheet = c.open(parent);
        ASSERT_TRUE(sheet);
        // The order matters: the window has to be exposed before loading is awaited, and both must
        // be over before `look` sees the sheet.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        letLoad(sheet);
        look(c, sheet);
        // Checked again after `look`, which may have closed the sheet; close() must not be called
        // through a null pointer.
        ASSERT_TRUE(sheet);
        sheet->close();
        // Lets the events that closing has posted run before the next sheet is opened over the
        // same parent.
        QCoreApplication::processEvents();
    }
}

} // namespace SheetCases
