/*
 * Builds the task editor's form and connects it to its sheet: buildForm() calls the other steps,
 * which store the controls in the sheet's members. What the user enters is copied into m_fields at
 * once, and refresh() follows where other controls may have to change with it. Handlers whose
 * signals Qt also sends for changes made by code skip them while m_filling is set, so loading a
 * task does not overwrite the fields it is loaded from. Saving, reloading, creating a project and
 * adding a typed tag are left to the sheet's own methods. The form is meant to be built once per
 * sheet, as the members are simply overwritten and the state chips appended.
 */
#include "clarify/UniversalTaskEditForm.h"

#include "base/L.h"
#include "clarify/EditorWidgets.h"
#include "clarify/TaskEditorChoices.h"
#include "clarify/UniversalTaskEditSheet.h"
#include "data/GTDOps.h"
#include "kit/DateField.h"
#include "kit/GTDStateStyle.h"
#include "kit/NamedColor.h"
#include "kit/RepeatPickerView.h"
#include "kit/Sheet.h"
#include "kit/SymbolIcon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace EditorWidgets;

// Stacks header, body and footer with dividers between them. The columns have fixed widths, so
// long titles or tags cannot shift them: 420 and 260 with two gaps of 20 and margins of 16 take
// 752 pixels, plus the divider. The result has no parent; the caller has to place it.
QWidget *UniversalTaskEditForm::buildForm(UniversalTaskEditSheet *sheet)
{
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("editorForm"));
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader(sheet));
    layout->addWidget(divider(form));
    auto *body = new QHBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(20);
    QWidget *left = buildLeftColumn(sheet);
    left->setFixedWidth(420);
    QWidget *right = buildRightColumn(sheet);
    right->setFixedWidth(260);
    body->addWidget(left, 0, Qt::AlignTop);
    body->addWidget(verticalDivider(form));
    body->addWidget(right, 0, Qt::AlignTop);
    body->addStretch(1);
    // The body's stretch of 1 takes all spare height, which keeps the header at the top and the
    // footer at the bottom.
    layout->addLayout(body, 1);
    layout->addWidget(divider(form));
    layout->addWidget(buildFooter(sheet));
    return form;
}

// The state icon is created empty, because it follows m_fields.state and that can change while the
// form is open. The title is the same for every task and needs no member.
QWidget *UniversalTaskEditForm::buildHeader(UniversalTaskEditSheet *sheet)
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("editorHeader"));
    header->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 16, 10);
    sheet->m_stateIcon = new QLabel(header);
    sheet->m_stateIcon->setObjectName(QStringLiteral("editorStateIcon"));
    row->addWidget(sheet->m_stateIcon);
    auto *title = new QLabel(L::ContextMenu::editTask(), header);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    row->addWidget(title);
    row->addStretch(1);
    sheet->m_focus = chipButton(header);
    sheet->m_focus->setObjectName(QStringLiteral("editorFocus"));
    sheet->m_focus->setCheckable(true);
    // clicked is sent for the user only and not for setChecked(), so no m_filling check is needed.
    // The button has already flipped itself when this runs, and `on` is the new value.
    QObject::connect(sheet->m_focus, &QToolButton::clicked, sheet, [sheet](bool on) {
        sheet->m_fields.isFocus = on;
        sheet->refresh();
    });
    row->addWidget(sheet->m_focus);
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("editorClose"));
    close->setAccessibleName(L::Common::cancel());
    close->setAutoRaise(true);
    close->setIcon(SymbolIcon::icon(QStringLiteral("xmark.circle.fill")));
    QObject::connect(close, &QToolButton::clicked, sheet, [sheet] {
        // While a save is running the click is ignored, so the sheet is still there when the
        // result arrives.
        if (!sheet->m_saving)
            sheet->reject();
    });
    row->addWidget(close);
    return header;
}

// Arranges title, description, state chips, the warning for the next state, the waiting field and
// the repetition from top to bottom. The last three go into members, since whether they apply
// depends on the state and the dates chosen; none of them is shown or hidden here.
QWidget *UniversalTaskEditForm::buildLeftColumn(UniversalTaskEditSheet *sheet)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    sheet->m_title = new QLineEdit(column);
    sheet->m_title->setObjectName(QStringLiteral("editorTitle"));
    sheet->m_title->setPlaceholderText(L::Tasks::taskTitle());
    sheet->m_title->setAccessibleName(L::Tasks::title());
    QFont large = sheet->m_title->font();
    // Enlarges the theme's own size instead of setting a fixed one, so 10 points become 12.5 and a
    // larger system font stays larger in proportion.
    large.setPointSizeF(large.pointSizeF() * 1.25);
    large.setWeight(QFont::Medium);
    sheet->m_title->setFont(large);
    // textEdited leaves out setText(), so filling the field does not come back here. The title is
    // stored exactly as typed, without trimming.
    QObject::connect(sheet->m_title, &QLineEdit::textEdited, sheet, [sheet](const QString &text) {
        sheet->m_fields.title = text;
        sheet->refresh();
    });
    layout->addLayout(section(L::Tasks::title(), sheet->m_title));

    sheet->m_description = new QPlainTextEdit(column);
    sheet->m_description->setObjectName(QStringLiteral("editorDescription"));
    sheet->m_description->setAccessibleName(L::Tasks::description());
    sheet->m_description->setFixedHeight(60);
    // Without this the Tab key would insert a tab character into the description instead of moving
    // on to the next control.
    sheet->m_description->setTabChangesFocus(true);
    // QPlainTextEdit has no signal for the user's edits alone; textChanged also follows
    // setPlainText(), which makes the m_filling check necessary. The whole text is copied each
    // time, and no refresh() follows.
    QObject::connect(sheet->m_description, &QPlainTextEdit::textChanged, sheet, [sheet] {
        if (!sheet->m_filling)
            sheet->m_fields.description = sheet->m_description->toPlainText();
    });
    layout->addLayout(section(L::Tasks::description(), sheet->m_description));

    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    // One chip for each state, in the order TaskEditorChoices gives. No button group ties them
    // together here, so a click only flips the chip itself; for exactly one to be marked, the
    // chips have to be set again from m_fields.state, which is why the handler calls refresh().
    for (const QString &state : TaskEditorChoices::states()) {
        QToolButton *chip = chipButton(column);
        chip->setObjectName(QStringLiteral("editorState-") + state);
        chip->setText(GTDStateStyle::localizedStateName(state));
        chip->setIcon(SymbolIcon::icon(TaskEditorChoices::stateIcon(state)));
        chip->setCheckable(true);
        // Keeps the state's own string on the chip, so a chip from m_stateChips can be compared
        // with m_fields.state without relying on its translated text.
        chip->setProperty("state", state);
        QObject::connect(chip, &QToolButton::clicked, sheet, [sheet, state] {
            sheet->m_fields.state = state;
            sheet->refresh();
        });
        sheet->m_stateChips.append(chip);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    layout->addLayout(section(L::Tasks::filterState(), chips));

    sheet->m_nextWarning = caption(L::Validation::nextRequiresDate(), NamedColor::orange(), column);
    sheet->m_nextWarning->setObjectName(QStringLiteral("editorNextWarning"));
    layout->addWidget(sheet->m_nextWarning);

    // Heading and field sit in a widget of their own, because a layout alone could not be hidden
    // as one piece.
    sheet->m_waitingSection = new QWidget(column);
    sheet->m_waitingFor = new QLineEdit(sheet->m_waitingSection);
    sheet->m_waitingFor->setObjectName(QStringLiteral("editorWaitingFor"));
    sheet->m_waitingFor->setPlaceholderText(L::Capture::waitingForWhom());
    sheet->m_waitingFor->setAccessibleName(L::Common::waitingFor());
    sheet->m_waitingFor->setMaximumWidth(200);
    QObject::connect(sheet->m_waitingFor, &QLineEdit::textEdited, sheet, [sheet](const QString &text) { sheet->m_fields.waitingFor = text; });
    auto *waitingLayout = section(L::Common::waitingFor(), sheet->m_waitingFor);
    // A layout set on a widget gets the style's default margins, while one nested in another
    // layout gets none. Clearing them lines this section up with the nested ones; the other
    // sections with their own widget do the same.
    waitingLayout->setContentsMargins(0, 0, 0, 0);
    sheet->m_waitingSection->setLayout(waitingLayout);
    layout->addWidget(sheet->m_waitingSection);

    // Kept in a member so that the whole repetition section can be shown or hidden from the sheet.
    sheet->m_repeatHost = buildRepeatSection(sheet);
    layout->addWidget(sheet->m_repeatHost);
    layout->addStretch(1);
    return column;
}

// Arranges area, project, dates, calendar event and tags. The divider above the calendar event is
// not added here but belongs to that section, while the ones around dates and tags always stay.
QWidget *UniversalTaskEditForm::buildRightColumn(UniversalTaskEditSheet *sheet)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    sheet->m_area = new QComboBox(column);
    sheet->m_area->setObjectName(QStringLiteral("editorArea"));
    sheet->m_area->setAccessibleName(L::Tasks::areaOfFocus());
    // The choice of an area goes to a method of the sheet, unlike that of a project below, which
    // only stores a value.
    QObject::connect(sheet->m_area, &QComboBox::activated, sheet, &UniversalTaskEditSheet::areaChosen);
    layout->addLayout(section(L::Tasks::areaOfFocus(), sheet->m_area, QStringLiteral("tray.fill"), NamedColor::purple()));
    layout->addWidget(buildProjectSection(sheet));
    layout->addWidget(divider(column));
    layout->addWidget(buildDatesSection(sheet));
    sheet->m_calendarSection = buildCalendarSection(sheet);
    layout->addWidget(sheet->m_calendarSection);
    layout->addWidget(divider(column));
    layout->addWidget(buildTagsSection(sheet));
    layout->addStretch(1);
    return column;
}

// Offers the existing projects and, below them, either the button for a new project or the row to
// enter its title. Button and row take turns: opening the row hides the button, and cancelling
// brings it back. Code that closes the row in another way has to restore both.
QWidget *UniversalTaskEditForm::buildProjectSection(UniversalTaskEditSheet *sheet)
{
    sheet->m_projectSection = new QWidget;
    auto *box = new QVBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    sheet->m_project = new QComboBox(sheet->m_projectSection);
    sheet->m_project->setObjectName(QStringLiteral("editorProject"));
    sheet->m_project->setAccessibleName(L::Tasks::project());
    // The project's id comes from the item's data, so the visible title can be anything, even the
    // same for two projects.
    QObject::connect(sheet->m_project, &QComboBox::activated, sheet,
                     [sheet](int index) { sheet->m_fields.projectId = sheet->m_project->itemData(index).toString(); });
    box->addWidget(sheet->m_project);

    sheet->m_newProject = new QToolButton(sheet->m_projectSection);
    sheet->m_newProject->setObjectName(QStringLiteral("editorNewProject"));
    sheet->m_newProject->setAutoRaise(true);
    sheet->m_newProject->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    sheet->m_newProject->setIcon(SymbolIcon::icon(QStringLiteral("plus.circle.fill")));
    sheet->m_newProject->setText(L::Tasks::newProject());
    setCaptionFont(sheet->m_newProject);
    tint(sheet->m_newProject, NamedColor::blue());
    QObject::connect(sheet->m_newProject, &QToolButton::clicked, sheet, [sheet] {
        sheet->m_newProjectRow->show();
        sheet->m_newProject->hide();
        // The focus is set last, because hiding the button that was just clicked makes Qt pass the
        // focus on to another control.
        sheet->m_newProjectTitle->setFocus();
    });
    box->addWidget(sheet->m_newProject);

    sheet->m_newProjectRow = new QWidget(sheet->m_projectSection);
    auto *rowLayout = new QVBoxLayout(sheet->m_newProjectRow);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    sheet->m_newProjectTitle = new QLineEdit(sheet->m_newProjectRow);
    sheet->m_newProjectTitle->setObjectName(QStringLiteral("editorNewProjectTitle"));
    sheet->m_newProjectTitle->setPlaceholderText(L::Tasks::projectTitle());
    sheet->m_newProjectTitle->setAccessibleName(L::Tasks::projectTitle());
    // Lets the sheet see the field's events before the field does. Enter matters here: in a dialog
    // it presses the default button, which is Save, unless the key is handled first.
    sheet->m_newProjectTitle->installEventFilter(sheet);
    rowLayout->addWidget(sheet->m_newProjectTitle);
    auto *buttons = new QHBoxLayout;
    sheet->m_createProject = new QPushButton(L::Tasks::create(), sheet->m_newProjectRow);
    sheet->m_createProject->setObjectName(QStringLiteral("editorCreateProject"));
    sheet->m_createProject->setAutoDefault(false);
    setCaptionFont(sheet->m_createProject);
    auto *cancelProject = new QPushButton(L::Common::cancel(), sheet->m_newProjectRow);
    cancelProject->setObjectName(QStringLiteral("editorCancelProject"));
    cancelProject->setAutoDefault(false);
    setCaptionFont(cancelProject);
    buttons->addWidget(sheet->m_createProject);
    buttons->addWidget(cancelProject);
    buttons->addStretch(1);
    rowLayout->addLayout(buttons);
    // textChanged and not textEdited, so that clear() in the cancel handler below triggers a
    // refresh too. Nothing is copied into m_fields, since a project that has not been created is
    // not part of the task.
    QObject::connect(sheet->m_newProjectTitle, &QLineEdit::textChanged, sheet, [sheet] { sheet->refresh(); });
    QObject::connect(sheet->m_createProject, &QPushButton::clicked, sheet, &UniversalTaskEditSheet::createProjectAndSelect);
    // The text is cleared before the row is hidden, so the next opening starts with an empty
    // title.
    QObject::connect(cancelProject, &QPushButton::clicked, sheet, [sheet] {
        sheet->m_newProjectTitle->clear();
        sheet->m_newProjectRow->hide();
        sheet->m_newProject->show();
    });
    // An explicit hide() stays in force when the parent is shown, so the section opens with just
    // the button.
    sheet->m_newProjectRow->hide();
    box->addWidget(sheet->m_newProjectRow);

    auto *outer = section(L::Tasks::project(), box, QStringLiteral("folder.fill"), NamedColor::pink());
    outer->setContentsMargins(0, 0, 0, 0);
    sheet->m_projectSection->setLayout(outer);
    return sheet->m_projectSection;
}

// Builds the two optional dates and the effort menu. Whether a date is set and which day it is are
// separate fields, so unticking a box changes only the flag and leaves the day in m_fields.
QWidget *UniversalTaskEditForm::buildDatesSection(UniversalTaskEditSheet *sheet)
{
    auto *widget = new QWidget;
    auto *rows = new QVBoxLayout;
    rows->setSpacing(8);
    // Creates one line with check box and date field. Both pointers are passed by reference, so
    // the call sets the sheet's own members. The name forms both object names: "Deadline" gives
    // editorHasDeadline and editorDeadline.
    auto dateRow = [sheet, widget, rows](QCheckBox *&check, QDateEdit *&edit, const QString &name, const QString &text,
                                         const QString &symbol, const QColor &color) {
        auto *row = new QHBoxLayout;
        check = new QCheckBox(text, widget);
        check->setObjectName(QStringLiteral("editorHas") + name);
        check->setIcon(SymbolIcon::icon(symbol));
        tint(check, color, false);
        // The first of January 2000 is only a starting value. The date handlers are connected
        // further down, so setting it here cannot reach m_fields.
        edit = DateField::create(QStringLiteral("editor") + name, text, QDate(2000, 1, 1), widget);
        row->addWidget(check);
        row->addStretch(1);
        row->addWidget(edit);
        rows->addLayout(row);
    };
    dateRow(sheet->m_hasScheduled, sheet->m_scheduled, QStringLiteral("Scheduled"), L::Projects::defer(), QStringLiteral("calendar"),
            NamedColor::blue());
    dateRow(sheet->m_hasDeadline, sheet->m_deadline, QStringLiteral("Deadline"), L::Projects::due(), QStringLiteral("exclamationmark.circle"),
            NamedColor::red());
    // toggled also follows setChecked(), so the check for m_filling keeps a loaded task from being
    // treated as edited.
    QObject::connect(sheet->m_hasScheduled, &QCheckBox::toggled, sheet, [sheet](bool on) {
        if (sheet->m_filling)
            return;
        sheet->m_fields.hasScheduled = on;
        sheet->refresh();
    });
    QObject::connect(sheet->m_hasDeadline, &QCheckBox::toggled, sheet, [sheet](bool on) {
        if (sheet->m_filling)
            return;
        sheet->m_fields.hasDeadline = on;
        sheet->refresh();
    });
    // Only the day is stored; unlike the check boxes, a changed date does not call refresh().
    QObject::connect(sheet->m_scheduled, &QDateEdit::dateChanged, sheet, [sheet](const QDate &day) {
        if (!sheet->m_filling)
            sheet->m_fields.scheduled = day;
    });
    QObject::connect(sheet->m_deadline, &QDateEdit::dateChanged, sheet, [sheet](const QDate &day) {
        if (!sheet->m_filling)
            sheet->m_fields.deadline = day;
    });

    auto *effortRow = new QHBoxLayout;
    auto *effortLabel = new QLabel(L::Capture::effort(), widget);
    effortRow->addWidget(symbolLabel(QStringLiteral("clock"), NamedColor::purple(), widget));
    effortRow->addWidget(effortLabel);
    effortRow->addStretch(1);
    sheet->m_effort = new QToolButton(widget);
    sheet->m_effort->setObjectName(QStringLiteral("editorEffort"));
    sheet->m_effort->setAccessibleName(L::Capture::effort());
    sheet->m_effort->setPopupMode(QToolButton::InstantPopup);
    // QToolButton::setMenu() does not take ownership, so the menu gets the button as its parent
    // and is deleted with it.
    auto *menu = new QMenu(sheet->m_effort);
    // Adds one choice to the menu. No effort is std::nullopt and not an empty string: its action
    // is named effort-none and carries an invalid QVariant, while any other choice carries its
    // value as data. The value is captured by copy, because the loop's item does not outlive the
    // loop.
    auto addEffort = [sheet, menu](const QString &label, const std::optional<QString> &value) {
        QAction *action = menu->addAction(label);
        action->setObjectName(QStringLiteral("effort-") + value.value_or(QStringLiteral("none")));
        // The actions form no exclusive group, and Qt flips only the one that was triggered. The
        // marks of the others have to be brought in line through refresh().
        action->setCheckable(true);
        action->setData(value ? QVariant(*value) : QVariant());
        QObject::connect(action, &QAction::triggered, sheet, [sheet, value] {
            sheet->m_fields.effort = value;
            sheet->refresh();
        });
    };
    addEffort(L::Common::none(), std::nullopt);
    menu->addSeparator();
    for (const TaskEditorChoices::Effort &choice : TaskEditorChoices::efforts())
        addEffort(choice.label, choice.value);
    sheet->m_effort->setMenu(menu);
    effortRow->addWidget(sheet->m_effort);
    rows->addLayout(effortRow);

    auto *outer = section(L::Projects::dates(), rows);
    outer->setContentsMargins(0, 0, 0, 0);
    widget->setLayout(outer);
    return widget;
}

// Builds the switch for a calendar event and, below it, the rows with calendar, time and duration.
// The rows have a widget of their own, so they can be hidden while the switch stays.
QWidget *UniversalTaskEditForm::buildCalendarSection(UniversalTaskEditSheet *sheet)
{
    auto *widget = new QWidget;
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The divider is part of this section, so it disappears together with it and does not leave a
    // second line next to the following divider.
    layout->addWidget(divider(widget));
    sheet->m_createEvent = new QCheckBox(L::Capture::createCalendarEvent(), widget);
    sheet->m_createEvent->setObjectName(QStringLiteral("editorCreateEvent"));
    sheet->m_createEvent->setIcon(SymbolIcon::icon(QStringLiteral("calendar.badge.plus")));
    QObject::connect(sheet->m_createEvent, &QCheckBox::toggled, sheet, [sheet](bool on) {
        if (sheet->m_filling)
            return;
        sheet->m_fields.createCalendarEvent = on;
        sheet->refresh();
    });
    layout->addWidget(sheet->m_createEvent);

    sheet->m_eventRows = new QWidget(widget);
    auto *grid = new QGridLayout(sheet->m_eventRows);
    grid->setContentsMargins(0, 0, 0, 0);
    sheet->m_calendar = new QComboBox(sheet->m_eventRows);
    sheet->m_calendar->setObjectName(QStringLiteral("editorCalendar"));
    sheet->m_calendar->setAccessibleName(L::Common::calendar());
    // A chosen calendar changes nothing else in the form, so its id is stored without a refresh.
    QObject::connect(sheet->m_calendar, &QComboBox::activated, sheet,
                     [sheet](int index) { sheet->m_fields.selectedCalendarId = sheet->m_calendar->itemData(index).toString(); });
    sheet->m_eventTime = new QTimeEdit(sheet->m_eventRows);
    sheet->m_eventTime->setObjectName(QStringLiteral("editorEventTime"));
    sheet->m_eventTime->setAccessibleName(L::Common::time());
    sheet->m_eventTime->setDisplayFormat(QStringLiteral("HH:mm"));
    QObject::connect(sheet->m_eventTime, &QTimeEdit::timeChanged, sheet, [sheet](const QTime &time) {
        if (!sheet->m_filling)
            sheet->m_fields.eventTime = time;
    });
    sheet->m_duration = new QComboBox(sheet->m_eventRows);
    sheet->m_duration->setObjectName(QStringLiteral("editorDuration"));
    sheet->m_duration->setAccessibleName(L::Capture::duration());
    // Each item carries its length in minutes as data, and the handler stores that number; the
    // label is only for display.
    for (const TaskEditorChoices::Duration &d : TaskEditorChoices::durations())
        sheet->m_duration->addItem(d.label, d.minutes);
    QObject::connect(sheet->m_duration, &QComboBox::activated, sheet,
                     [sheet](int index) { sheet->m_fields.eventDuration = sheet->m_duration->itemData(index).toInt(); });
    grid->addWidget(caption(L::Common::calendar(), NamedColor::secondary(), sheet->m_eventRows), 0, 0);
    // The calendar spans columns 1 to 3 and so ends level with the row below, where time and
    // duration share the four columns.
    grid->addWidget(sheet->m_calendar, 0, 1, 1, 3);
    grid->addWidget(caption(L::Common::time(), NamedColor::secondary(), sheet->m_eventRows), 1, 0);
    grid->addWidget(sheet->m_eventTime, 1, 1);
    grid->addWidget(caption(L::Capture::duration(), NamedColor::secondary(), sheet->m_eventRows), 1, 2);
    grid->addWidget(sheet->m_duration, 1, 3);
    layout->addWidget(sheet->m_eventRows);
    return widget;
}

// Offers two ways to add a tag: a menu of known tags not yet chosen, and a field for a new one.
// Chosen tags appear as chips in m_tagGrid, which is left empty here.
QWidget *UniversalTaskEditForm::buildTagsSection(UniversalTaskEditSheet *sheet)
{
    auto *widget = new QWidget;
    auto *box = new QVBoxLayout;
    box->setSpacing(6);
    sheet->m_tagChips = new QWidget(widget);
    sheet->m_tagGrid = new QGridLayout(sheet->m_tagChips);
    sheet->m_tagGrid->setContentsMargins(0, 0, 0, 0);
    sheet->m_tagGrid->setSpacing(4);
    // Column 3 takes the spare width, so chips in columns 0 to 2 keep their own size and stay on
    // the left.
    sheet->m_tagGrid->setColumnStretch(3, 1);
    box->addWidget(sheet->m_tagChips);

    sheet->m_addTag = new QToolButton(widget);
    sheet->m_addTag->setObjectName(QStringLiteral("editorAddTag"));
    sheet->m_addTag->setAutoRaise(true);
    sheet->m_addTag->setPopupMode(QToolButton::InstantPopup);
    sheet->m_addTag->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    sheet->m_addTag->setIcon(SymbolIcon::icon(QStringLiteral("plus.circle.fill")));
    sheet->m_addTag->setText(L::Capture::addTag());
    setCaptionFont(sheet->m_addTag);
    tint(sheet->m_addTag, tealColor());
    auto *menu = new QMenu(sheet->m_addTag);
    // The menu is filled each time it opens, so it reflects the tags known and chosen at that
    // moment. With a, b and c known and b chosen, it lists a and c, then a separator and the hint.
    QObject::connect(menu, &QMenu::aboutToShow, sheet, [sheet, menu] {
        menu->clear();
        bool any = false;
        for (const QString &tag : sheet->m_data.tags) {
            if (sheet->m_fields.selectedTags.contains(tag))
                continue;
            any = true;
            QAction *action = menu->addAction(tag);
            action->setObjectName(QStringLiteral("tag-") + tag);
            QObject::connect(action, &QAction::triggered, sheet, [sheet, tag] {
                // Checked again when the action runs, so a tag cannot end up in the list twice.
                if (!sheet->m_fields.selectedTags.contains(tag))
                    sheet->m_fields.selectedTags.append(tag);
                sheet->refreshTags();
            });
        }
        // The separator needs something above it; with no tag left to offer, the menu holds only
        // the hint.
        if (any)
            menu->addSeparator();
        // Disabled, because it is no choice but a hint pointing to the text field below the
        // button.
        menu->addAction(L::Capture::typeNewTagBelow())->setEnabled(false);
    });
    sheet->m_addTag->setMenu(menu);
    box->addWidget(sheet->m_addTag);

    auto *newRow = new QHBoxLayout;
    newRow->setSpacing(4);
    sheet->m_newTag = new QLineEdit(widget);
    sheet->m_newTag->setObjectName(QStringLiteral("editorNewTag"));
    sheet->m_newTag->setPlaceholderText(L::Capture::newTag());
    sheet->m_newTag->setAccessibleName(L::Capture::newTag());
    sheet->m_newTag->setMaximumWidth(120);
    // As with the new project's title, the sheet can catch Enter here before it presses Save.
    sheet->m_newTag->installEventFilter(sheet);
    // Also sent when the field is cleared by code, so the controls that depend on its text are
    // brought up to date then as well.
    QObject::connect(sheet->m_newTag, &QLineEdit::textChanged, sheet, [sheet] { sheet->refresh(); });
    sheet->m_addTagButton = new QToolButton(widget);
    sheet->m_addTagButton->setObjectName(QStringLiteral("editorAddNewTag"));
    sheet->m_addTagButton->setAccessibleName(L::Capture::addTag());
    sheet->m_addTagButton->setAutoRaise(true);
    sheet->m_addTagButton->setIcon(SymbolIcon::icon(QStringLiteral("plus.circle.fill")));
    QObject::connect(sheet->m_addTagButton, &QToolButton::clicked, sheet, &UniversalTaskEditSheet::addNewTag);
    newRow->addWidget(sheet->m_newTag);
    newRow->addWidget(sheet->m_addTagButton);
    newRow->addStretch(1);
    box->addLayout(newRow);

    auto *outer = section(L::Capture::tags(), box, QStringLiteral("tag"), tealColor());
    outer->setContentsMargins(0, 0, 0, 0);
    widget->setLayout(outer);
    return widget;
}

// Holds the way to the task's file on the left, the message in the middle and the closing buttons
// on the right. Error and reload start hidden, as they belong to something that went wrong.
QWidget *UniversalTaskEditForm::buildFooter(UniversalTaskEditSheet *sheet)
{
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 10, 16, 10);
    sheet->m_openInEditor = new QToolButton(footer);
    sheet->m_openInEditor->setObjectName(QStringLiteral("editorOpenInEditor"));
    sheet->m_openInEditor->setAutoRaise(true);
    sheet->m_openInEditor->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    sheet->m_openInEditor->setIcon(SymbolIcon::icon(QStringLiteral("doc.text.fill")));
    sheet->m_openInEditor->setText(L::ContextMenu::openInEditor());
    setCaptionFont(sheet->m_openInEditor);
    QObject::connect(sheet->m_openInEditor, &QToolButton::clicked, sheet, [sheet] {
        // Until a task is loaded there is no file or line to open, and the click does nothing.
        if (!sheet->m_data.task)
            return;
        GTDOps::shared().openInEditor(sheet->m_data.task->file, sheet->m_data.task->line);
        // Closes without saving: this way out does not call saveTask(), so edits made in the form
        // are not written.
        sheet->reject();
    });
    row->addWidget(sheet->m_openInEditor);
    sheet->m_error = caption(QString(), NamedColor::red(), footer);
    sheet->m_error->setObjectName(QStringLiteral("editorError"));
    sheet->m_error->setWordWrap(true);
    sheet->m_error->hide();
    row->addWidget(sheet->m_error, 1);
    sheet->m_reload = new QPushButton(L::text(QStringLiteral("common.reload")), footer);
    sheet->m_reload->setObjectName(QStringLiteral("editorReload"));
    sheet->m_reload->setAutoDefault(false);
    sheet->m_reload->hide();
    QObject::connect(sheet->m_reload, &QPushButton::clicked, sheet, &UniversalTaskEditSheet::reload);
    row->addWidget(sheet->m_reload);
    // While the error is hidden, this spacer takes the free width and pushes the buttons to the
    // right. Once the error is visible, its stretch of 1 outweighs the 0 here and the message gets
    // the room.
    row->addStretch(0);
    sheet->m_cancel = new QPushButton(L::Common::cancel(), footer);
    sheet->m_cancel->setObjectName(QStringLiteral("editorCancel"));
    sheet->m_cancel->setAutoDefault(false);
    // reject() is virtual, so the call ends in the sheet's own version if it has one.
    QObject::connect(sheet->m_cancel, &QPushButton::clicked, sheet, &QDialog::reject);
    sheet->m_save = new QPushButton(L::Common::save(), footer);
    sheet->m_save->setObjectName(QStringLiteral("editorSave"));
    sheet->m_save->setMinimumWidth(80);
    // Enter presses Save. The other push buttons of the form turn auto-default off, so they do not
    // take over this role when they get the focus.
    sheet->m_save->setDefault(true);
    tintButton(sheet->m_save, NamedColor::orange());
    QObject::connect(sheet->m_save, &QPushButton::clicked, sheet, &UniversalTaskEditSheet::saveTask);
    Sheet::placeButtons(row, sheet->m_cancel, {sheet->m_save});
    return footer;
}

// Puts the picker and a text note into one host widget, where the note takes the picker's place
// when needed. Whoever shows one has to hide the other, as the layout would display both. Changes
// in the picker go to repeatEdited() and not directly into m_fields.
QWidget *UniversalTaskEditForm::buildRepeatSection(UniversalTaskEditSheet *sheet)
{
    auto *widget = new QWidget;
    widget->setObjectName(QStringLiteral("editorRepeat"));
    sheet->m_repeatPicker = new RepeatPickerView(false, widget);
    sheet->m_repeatPicker->setObjectName(QStringLiteral("editorRepeatPicker"));
    QObject::connect(sheet->m_repeatPicker, &RepeatPickerView::settingsChanged, sheet, &UniversalTaskEditSheet::repeatEdited);
    // In its place for a repetition only the file can express.
    sheet->m_repeatInFile = caption(QString(), NamedColor::secondary(), widget);
    sheet->m_repeatInFile->setObjectName(QStringLiteral("editorRepeatInFile"));
    sheet->m_repeatInFile->setWordWrap(true);
    sheet->m_repeatInFile->hide();
    // The picker's own "Repeat" check box heads the section.
    auto *outer = new QVBoxLayout(widget);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(sheet->m_repeatPicker);
    outer->addWidget(sheet->m_repeatInFile);
    return widget;
}
