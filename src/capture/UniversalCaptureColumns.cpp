/*
 * Builds the widgets of the form's two columns and records those the caller works with in the
 * UniversalCaptureControls passed in. buildLeft and buildRight each create a column widget, stack
 * its parts from top to bottom and return it, with the private builders making the parts of the
 * right column. isProject decides which parts exist. No signals are connected and no state is kept
 * here, so reacting to the check boxes, buttons and toggles is left to the caller. The two fill
 * functions work on a menu that already exists and rebuild its entries on each call.
 */
#include "capture/UniversalCaptureColumns.h"

#include "base/L.h"
#include "capture/CaptureChip.h"
#include "capture/CaptureStyle.h"
#include "capture/CaptureTagsSection.h"
#include "kit/DateField.h"
#include "kit/GTDStateStyle.h"
#include "kit/NamedColor.h"
#include "kit/RepeatPickerView.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString universalStateName(const QString &state)
{
    if (state == QLatin1String("NEXT"))
        return L::State::next();
    if (state == QLatin1String("WAITING"))
        return L::State::waiting();
    if (state == QLatin1String("SOMEDAY"))
        return L::State::someday();
    return L::State::todo();
}

QColor universalStateColor(const QString &state)
{
    if (state == QLatin1String("NEXT"))
        return NamedColor::green();
    if (state == QLatin1String("WAITING"))
        return NamedColor::orange();
    if (state == QLatin1String("SOMEDAY"))
        return NamedColor::secondary();
    return NamedColor::blue();
}

// Shared by the evergreen, defer, due and calendar event boxes. The text doubles as the accessible
// name, while `name` becomes the object name. The box starts unchecked, as a new QCheckBox does,
// and belongs to `parent`.
QCheckBox *universalCheck(const QString &name, const QString &symbol, const QColor &color, const QString &text,
                          QWidget *parent)
{
    auto *check = new QCheckBox(text, parent);
    check->setObjectName(name);
    check->setAccessibleName(text);
    check->setIcon(QIcon(SymbolIcon::pixmap(symbol, color, 12)));
    check->setFont(TextStyle::scaled(12));
    return check;
}

// Starts at today's date and hidden, which matches a check box that starts unchecked. Because it
// is hidden explicitly, showing the column does not reveal it; whoever handles the check box has
// to show it.
QDateEdit *universalDateEdit(const QString &name, const QString &accessible, QWidget *parent)
{
    QDateEdit *edit = DateField::create(name, accessible, QDate::currentDate(), parent);
    edit->hide();
    return edit;
}

} // namespace

// The same spellings are compared in universalStateName and universalStateColor and end up in the
// chips' object names, so a change here has to be made in those two functions as well.
QStringList UniversalCaptureColumns::states()
{
    return {QStringLiteral("NEXT"), QStringLiteral("TODO"), QStringLiteral("WAITING"), QStringLiteral("SOMEDAY")};
}

// Qt::Horizontal gives an HLine, the other orientation a VLine. The frame takes its colour from
// the style sheet, the secondary colour at an alpha of 0.3, and belongs to `parent`; the caller
// still has to add it to a layout.
QFrame *UniversalCaptureColumns::line(QWidget *parent, Qt::Orientation orientation)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(CaptureStyle::rgba(NamedColor::secondary(), 0.3)));
    return line;
}

// Pass a fresh `c`: the pointers are overwritten, but stateChips is appended to, so a second call
// with the same struct would leave eight chips in the list, the first four from the earlier
// column. For a task c.description is not set and must be tested before use. The caller places the
// returned column.
QWidget *UniversalCaptureColumns::buildLeft(QWidget *parent, bool isProject, UniversalCaptureControls &c)
{
    auto *column = new QWidget(parent);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    const bool project = isProject;

    // Each field shares a box with its caption, 4 apart, while the stack keeps 12 between boxes,
    // so a caption reads as part of its own field. The box has no parent until stack->addLayout
    // adopts it.
    auto *outcomeBox = new QVBoxLayout;
    outcomeBox->setSpacing(4);
    outcomeBox->addWidget(CaptureStyle::caption(L::Capture::outcomeLabel(), column));
    c.outcome = new QLineEdit(column);
    c.outcome->setObjectName(QStringLiteral("captureOutcome"));
    c.outcome->setAccessibleName(L::Capture::outcomeLabel());
    c.outcome->setPlaceholderText(L::Capture::successfulOutcome());
    c.outcome->setFont(TextStyle::body());
    CaptureStyle::fillField(c.outcome, 8);
    outcomeBox->addWidget(c.outcome);
    stack->addLayout(outcomeBox);

    auto *titleBox = new QVBoxLayout;
    titleBox->setSpacing(4);
    // Only the texts depend on the kind of item. The object name below is the same for a project
    // and a task, so a lookup by name needs no distinction.
    titleBox->addWidget(CaptureStyle::caption(project ? L::Capture::projectName() : L::Capture::whatNeedsDone(), column));
    c.title = new QLineEdit(column);
    c.title->setObjectName(QStringLiteral("captureTitle"));
    c.title->setAccessibleName(project ? L::Capture::projectName() : L::Capture::whatNeedsDone());
    c.title->setPlaceholderText(project ? L::Capture::projectTitle() : L::Capture::taskTitle());
    QFont titleFont = TextStyle::title3();
    titleFont.setWeight(QFont::Medium);
    c.title->setFont(titleFont);
    CaptureStyle::fillField(c.title, 10);
    titleBox->addWidget(c.title);
    stack->addLayout(titleBox);

    if (project) {
        auto *descriptionBox = new QVBoxLayout;
        descriptionBox->setSpacing(4);
        descriptionBox->addWidget(CaptureStyle::caption(L::Capture::description(), column));
        c.description = new QPlainTextEdit(column);
        c.description->setObjectName(QStringLiteral("captureDescription"));
        c.description->setAccessibleName(L::Capture::description());
        // A plain text edit grows with the space it is offered; the fixed height leaves the spare
        // room to the stretch at the end of the column.
        c.description->setFixedHeight(50);
        // Without this, Tab would type a tab character and keyboard users could not move on to the
        // state chips.
        c.description->setTabChangesFocus(true);
        CaptureStyle::fillField(c.description, 6);
        descriptionBox->addWidget(c.description);
        stack->addLayout(descriptionBox);
    }

    auto *stateBox = new QVBoxLayout;
    stateBox->setSpacing(4);
    stateBox->addWidget(CaptureStyle::caption(L::Capture::state(), column));
    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    // The order of states() becomes the order both in the row and in c.stateChips. The state
    // itself is kept in the object name, for example "stateChip:NEXT". No chip is selected here,
    // so the caller has to mark the starting one.
    for (const QString &state : states()) {
        auto *chip = new CaptureChip(GTDStateStyle::stateSymbol(state), universalStateName(state), universalStateColor(state), column);
        chip->setObjectName(QStringLiteral("stateChip:") + state);
        chip->setMetrics(8, 5, 5, 0.2);
        c.stateChips.append(chip);
        chips->addWidget(chip);
    }
    // Takes up the rest of the row, so the chips stay together at the left instead of being spread
    // over the width.
    chips->addStretch(1);
    stateBox->addLayout(chips);
    stack->addLayout(stateBox);

    c.advanced = new QToolButton(column);
    c.advanced->setObjectName(QStringLiteral("advancedToggle"));
    c.advanced->setText(L::Capture::advancedOptions());
    c.advanced->setAccessibleName(L::Capture::advancedOptions());
    c.advanced->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    c.advanced->setAutoRaise(true);
    // Being checkable, the button remembers whether the options are open. Nothing here ties it to
    // advancedContent, so the caller must set the starting state of both and keep them in step.
    c.advanced->setCheckable(true);
    c.advanced->setFont(TextStyle::caption());
    stack->addWidget(c.advanced, 0, Qt::AlignLeft);

    // A widget of its own instead of a bare layout, so that a single setVisible call hides the
    // caption and the picker together.
    c.advancedContent = new QWidget(column);
    c.advancedContent->setObjectName(QStringLiteral("advancedContent"));
    auto *advanced = new QVBoxLayout(c.advancedContent);
    advanced->setContentsMargins(0, 0, 0, 0);
    advanced->setSpacing(6);
    advanced->addWidget(CaptureStyle::caption(L::Capture::repeat(), c.advancedContent));
    c.repeatPicker = new RepeatPickerView(false, c.advancedContent);
    c.repeatPicker->setObjectName(QStringLiteral("repeatPicker"));
    advanced->addWidget(c.repeatPicker);
    stack->addWidget(c.advancedContent);
    // Spare height gathers below the last part, so the rows above keep their spacing when the
    // advanced options open or close.
    stack->addStretch(1);
    return column;
}

// Parts appear in the order they are added to the stack. A task gets the project section and the
// effort row, a project the evergreen box instead; the pointers of the omitted parts are left as
// they were, null in a fresh struct. The area, dates, calendar and tags parts are built for both
// kinds.
QWidget *UniversalCaptureColumns::buildRight(QWidget *parent, bool isProject, UniversalCaptureControls &c)
{
    auto *column = new QWidget(parent);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    const bool project = isProject;

    stack->addLayout(buildAreaBox(c, column));
    if (!project) {
        stack->addWidget(buildProjectSection(c, column));
    } else {
        c.evergreen = universalCheck(QStringLiteral("evergreenCheck"), QStringLiteral("infinity"),
                                            NamedColor::green(), L::Capture::evergreen(), column);
        stack->addWidget(c.evergreen);
    }
    stack->addWidget(line(column, Qt::Horizontal));

    // buildDates returns a layout and not a widget, so a task's effort row can join it and take
    // its spacing of 8 between rows instead of the column's 10.
    QVBoxLayout *dates = buildDates(c, column);
    if (!project)
        dates->addWidget(buildEffortRow(c, column));
    stack->addLayout(dates);

    // Created under `parent`, the section moves to `column` when the next line adds it to the
    // stack, because a layout reparents its widgets to the widget it is installed on. From then on
    // the column owns it like the other parts.
    c.calendarSection = buildCalendarSection(c, parent);
    stack->addWidget(c.calendarSection);
    stack->addWidget(line(column, Qt::Horizontal));
    c.tags = new CaptureTagsSection(column);
    stack->addWidget(c.tags);
    stack->addStretch(1);
    return column;
}

// The menu is left empty; fillAreaMenu gives it its entries. The returned layout has no parent, so
// the caller must add it to another layout.
QVBoxLayout *UniversalCaptureColumns::buildAreaBox(UniversalCaptureControls &c, QWidget *column)
{
    auto *areaBox = new QVBoxLayout;
    areaBox->setSpacing(4);
    areaBox->addWidget(CaptureStyle::symbolText(QStringLiteral("tray.2.fill"), NamedColor::purple(),
                                                L::Capture::areaOfFocus(), 11, column, 6));
    c.areaMenu = new QComboBox(column);
    c.areaMenu->setObjectName(QStringLiteral("areaMenu"));
    c.areaMenu->setAccessibleName(L::Capture::areaOfFocus());
    areaBox->addWidget(c.areaMenu);
    return areaBox;
}

// Caption, menu, button and naming row share one widget, so the section can be shown or hidden as
// a whole. The menu is left empty for fillProjectMenu.
QWidget *UniversalCaptureColumns::buildProjectSection(UniversalCaptureControls &c, QWidget *column)
{
    c.projectSection = new QWidget(column);
    c.projectSection->setObjectName(QStringLiteral("projectSection"));
    auto *box = new QVBoxLayout(c.projectSection);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    box->addWidget(CaptureStyle::symbolText(QStringLiteral("folder.fill"), NamedColor::pink(), L::Capture::project(),
                                            11, c.projectSection, 6));
    c.projectMenu = new QComboBox(c.projectSection);
    c.projectMenu->setObjectName(QStringLiteral("projectMenu"));
    c.projectMenu->setAccessibleName(L::Capture::project());
    box->addWidget(c.projectMenu);
    c.newProjectButton = new QToolButton(c.projectSection);
    c.newProjectButton->setObjectName(QStringLiteral("newProjectButton"));
    c.newProjectButton->setText(L::Capture::newProject());
    c.newProjectButton->setAccessibleName(L::Capture::newProject());
    c.newProjectButton->setIcon(
        QIcon(SymbolIcon::pixmap(QStringLiteral("plus.circle"), NamedColor::blue(), 12)));
    c.newProjectButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    c.newProjectButton->setAutoRaise(true);
    c.newProjectButton->setFont(TextStyle::caption());
    c.newProjectButton->setStyleSheet(QStringLiteral("color: %1;").arg(NamedColor::blue().name()));
    box->addWidget(c.newProjectButton, 0, Qt::AlignLeft);
    box->addWidget(buildNewProjectRow(c));
    return c.projectSection;
}

// Run this only after c.projectSection has been created, since the row takes it as its parent.
// Unlike the date edits, the row is not hidden here, so the caller decides when it shows. The two
// buttons do nothing until they are connected.
QWidget *UniversalCaptureColumns::buildNewProjectRow(UniversalCaptureControls &c)
{
    c.newProjectRow = new QWidget(c.projectSection);
    auto *rowStack = new QVBoxLayout(c.newProjectRow);
    rowStack->setContentsMargins(0, 0, 0, 0);
    rowStack->setSpacing(4);
    c.newProjectTitle = new QLineEdit(c.newProjectRow);
    c.newProjectTitle->setObjectName(QStringLiteral("newProjectTitle"));
    c.newProjectTitle->setAccessibleName(L::Capture::projectTitle());
    c.newProjectTitle->setPlaceholderText(L::Capture::projectTitle());
    CaptureStyle::fillField(c.newProjectTitle, 4, 4);
    rowStack->addWidget(c.newProjectTitle);
    auto *buttons = new QHBoxLayout;
    c.newProjectCreate = new QPushButton(L::Capture::create(), c.newProjectRow);
    c.newProjectCreate->setObjectName(QStringLiteral("newProjectCreate"));
    c.newProjectCreate->setFont(TextStyle::caption());
    c.newProjectCancel = new QPushButton(L::Capture::cancel(), c.newProjectRow);
    c.newProjectCancel->setObjectName(QStringLiteral("newProjectCancel"));
    c.newProjectCancel->setFont(TextStyle::caption());
    buttons->addWidget(c.newProjectCreate);
    buttons->addWidget(c.newProjectCancel);
    buttons->addStretch(1);
    rowStack->addLayout(buttons);
    return c.newProjectRow;
}

// Both rows are built alike: check box, stretch, then the hidden date edit. The stretch holds the
// box at the left edge and the edit at the right, so the box does not move when its date appears.
// Both dates exist for projects too.
QVBoxLayout *UniversalCaptureColumns::buildDates(UniversalCaptureControls &c, QWidget *column)
{
    auto *dates = new QVBoxLayout;
    dates->setSpacing(8);
    dates->addWidget(CaptureStyle::caption(L::Capture::dates(), column));
    auto *deferRow = new QHBoxLayout;
    c.hasScheduled = universalCheck(QStringLiteral("deferCheck"), QStringLiteral("calendar"), NamedColor::blue(),
                                           L::Capture::defer(), column);
    c.scheduled = universalDateEdit(QStringLiteral("deferDate"), L::Capture::defer(), column);
    deferRow->addWidget(c.hasScheduled);
    deferRow->addStretch(1);
    deferRow->addWidget(c.scheduled);
    dates->addLayout(deferRow);
    auto *dueRow = new QHBoxLayout;
    c.hasDeadline = universalCheck(QStringLiteral("dueCheck"), QStringLiteral("flag.fill"), NamedColor::red(),
                                          L::Capture::due(), column);
    c.deadline = universalDateEdit(QStringLiteral("dueDate"), L::Capture::due(), column);
    dueRow->addWidget(c.hasDeadline);
    dueRow->addStretch(1);
    dueRow->addWidget(c.deadline);
    dates->addLayout(dueRow);
    return dates;
}

// The button gets an accessible name but no visible text, so the caller has to set the text to the
// effort currently chosen.
QWidget *UniversalCaptureColumns::buildEffortRow(UniversalCaptureControls &c, QWidget *column)
{
    c.effortRow = new QWidget(column);
    auto *effortRow = new QHBoxLayout(c.effortRow);
    effortRow->setContentsMargins(0, 0, 0, 0);
    effortRow->addWidget(CaptureStyle::symbolText(QStringLiteral("clock.badge.questionmark"), NamedColor::purple(),
                                                  L::Capture::effort(), 12, c.effortRow));
    effortRow->addStretch(1);
    c.effortButton = new QToolButton(c.effortRow);
    c.effortButton->setObjectName(QStringLiteral("effortButton"));
    c.effortButton->setAccessibleName(L::Capture::effort());
    // One click opens the menu straight away; the button has no action of its own to trigger.
    c.effortButton->setPopupMode(QToolButton::InstantPopup);
    c.effortButton->setFont(TextStyle::scaled(12));
    // Attached while still empty, so the button has a menu to open from the start. setMenu does
    // not take ownership; the menu is deleted with the button because the button is its parent.
    auto *menu = new QMenu(c.effortButton);
    // The sheet fills the menu as it opens.
    c.effortButton->setMenu(menu);
    effortRow->addWidget(c.effortButton);
    return c.effortRow;
}

// Nested so that two things can be hidden separately: eventRows with the calendar, time and
// duration while the box is unchecked, or the whole section. The latter suits a form without
// dates, as UniversalCaptureSaver::calendarEvent makes no event unless a defer or due date is set.
QWidget *UniversalCaptureColumns::buildCalendarSection(UniversalCaptureControls &c, QWidget *parent)
{
    auto *section = new QWidget(parent);
    section->setObjectName(QStringLiteral("calendarSection"));
    auto *stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    // The separator lies inside the section, so it disappears together with it and leaves no
    // doubled line above the tags.
    stack->addWidget(line(section, Qt::Horizontal));
    c.createEvent = universalCheck(QStringLiteral("createEventCheck"), QStringLiteral("calendar.badge.plus"),
                                          NamedColor::blue(), L::Capture::createCalendarEvent(), section);
    stack->addWidget(c.createEvent);
    c.eventRows = new QWidget(section);
    auto *rows = new QVBoxLayout(c.eventRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    auto *calendarRow = new QHBoxLayout;
    calendarRow->addWidget(CaptureStyle::caption(L::Capture::calendar(), c.eventRows));
    c.calendarMenu = new QComboBox(c.eventRows);
    c.calendarMenu->setObjectName(QStringLiteral("calendarMenu"));
    c.calendarMenu->setAccessibleName(L::Capture::calendar());
    // The first entry carries an empty id, meaning no calendar is chosen; calendarEvent makes no
    // event for an empty calendarId.
    c.calendarMenu->addItem(L::Capture::select(), QString());
    calendarRow->addWidget(c.calendarMenu, 1);
    rows->addLayout(calendarRow);
    auto *timeRow = new QHBoxLayout;
    timeRow->addWidget(CaptureStyle::caption(L::Capture::time(), c.eventRows));
    // Nine o'clock is also the default of UniversalCaptureInput::eventTime; keep the two equal.
    c.eventTime = new QTimeEdit(QTime(9, 0), c.eventRows);
    c.eventTime->setObjectName(QStringLiteral("eventTime"));
    c.eventTime->setAccessibleName(L::Capture::time());
    c.eventTime->setDisplayFormat(QStringLiteral("HH:mm"));
    timeRow->addWidget(c.eventTime);
    timeRow->addWidget(CaptureStyle::caption(L::Capture::duration(), c.eventRows));
    c.eventDuration = new QComboBox(c.eventRows);
    c.eventDuration->setObjectName(QStringLiteral("eventDuration"));
    c.eventDuration->setAccessibleName(L::Capture::duration());
    // The item data is the length in minutes, with 0 for an all-day event, which is how
    // calendarEvent reads eventDuration.
    c.eventDuration->addItem(L::Capture::duration30m(), 30);
    c.eventDuration->addItem(L::Capture::duration1h(), 60);
    c.eventDuration->addItem(L::Capture::duration2h(), 120);
    c.eventDuration->addItem(L::Home::allDay(), 0);
    // Index 1 is the entry of 60 minutes, the default of UniversalCaptureInput::eventDuration. An
    // entry inserted before it would shift the preselection.
    c.eventDuration->setCurrentIndex(1);
    timeRow->addWidget(c.eventDuration);
    rows->addLayout(timeRow);
    stack->addWidget(c.eventRows);
    return section;
}

// `menu` must not be null. Clearing and refilling changes the current index along the way, as the
// first entry added to an empty combo box becomes current, so a connected currentIndexChanged
// handler also sees values other than `chosen` unless the caller blocks signals.
void UniversalCaptureColumns::fillAreaMenu(QComboBox *menu, const QList<GTDAreaRef> &areas, const QString &chosen)
{
    menu->clear();
    menu->addItem(L::Capture::inboxQuickCapture(), QString());
    for (const GTDAreaRef &area : GTDAreaRef::sorted(areas))
        menu->addItem(area.label(), area.id);
    // Looks up the id, not the label. An empty `chosen` matches the inbox entry at index 0.
    int index = menu->findData(chosen);
    // Adding the missing id keeps the choice from silently turning into the inbox. With the inbox
    // and three areas the indexes run from 0 to 3; the new entry lands at 4, which is count() 5
    // minus 1.
    if (index < 0) {
        menu->addItem(chosen, chosen);
        index = menu->count() - 1;
    }
    menu->setCurrentIndex(index);
}

// Projects keep the order they are passed in, whereas the areas are sorted. As in fillAreaMenu,
// the index changes while the menu is rebuilt, so handlers may run before `chosen` is selected.
void UniversalCaptureColumns::fillProjectMenu(QComboBox *menu, const QList<GTDProjectRef> &projects,
                                              const QString &areaId, const QString &chosen)
{
    if (!menu)
        return;
    menu->clear();
    menu->addItem(L::Capture::selectProject(), QString());
    for (const GTDProjectRef &project : projects) {
        // An empty areaId switches the filter off. With an area given, projects that have no area
        // drop out too.
        if (areaId.isEmpty() || project.areaId == areaId)
            menu->addItem(project.title, project.id);
    }
    int index = menu->findData(chosen);
    if (index < 0) {
        // The title is searched in the unfiltered list, so a chosen project of another area still
        // appears under its name after the projects of `areaId`. Only an id found nowhere in
        // `projects` is shown as it is.
        QString title = chosen;
        for (const GTDProjectRef &project : projects) {
            if (project.id == chosen)
                title = project.title;
        }
        menu->addItem(title, chosen);
        index = menu->count() - 1;
    }
    menu->setCurrentIndex(index);
}
