/*
 * Builds the widgets of the scheduling popover and connects them to it, writing straight into its
 * private members as a friend. Each public step returns a part without a parent, so the caller has
 * to place it in a layout that gives it an owner. Control runs in a circle: a user's action
 * changes m_state, then refresh() shows the new state in the controls. Handlers on signals that Qt
 * also sends for changes made by code return early while m_filling is set, so that filling a
 * control is not taken for an edit. The form itself writes no task data; only the footer's buttons
 * start that.
 */
#include "clarify/UniversalSchedulerForm.h"

#include "base/L.h"
#include "clarify/EditorWidgets.h"
#include "clarify/SchedulerStyle.h"
#include "clarify/UniversalScheduler.h"
#include "kit/GTDStateStyle.h"
#include "kit/NamedColor.h"
#include "kit/Sheet.h"
#include "kit/SheetHeader.h"
#include "kit/SymbolIcon.h"
#include "kit/ThemedCalendar.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace EditorWidgets;

// The title is chosen once, from the kind of object in the state, so m_state must already hold its
// input when this runs. The close button shows only an icon and therefore carries the accessible
// name of Cancel, which is what it does.
QWidget *UniversalSchedulerForm::buildHeader(UniversalScheduler *scheduler)
{
    auto *header = new SheetHeader(
        nullptr, scheduler->m_state.isProject() ? L::Scheduler::scheduleProject() : L::Scheduler::scheduleTask(), nullptr);
    header->titleLabel()->setObjectName(QStringLiteral("schedulerTitle"));
    auto *objectTitle = caption(scheduler->m_state.input().objectTitle, NamedColor::secondary(), header);
    objectTitle->setObjectName(QStringLiteral("schedulerObjectTitle"));
    header->addTrailing(objectTitle);
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("schedulerClose"));
    close->setAccessibleName(L::Common::cancel());
    close->setAutoRaise(true);
    close->setIcon(SymbolIcon::icon(QStringLiteral("xmark.circle.fill")));
    // Takes the same way out as the footer's Cancel, so the rule that the sheet stays open during
    // a write holds for both buttons.
    QObject::connect(close, &QToolButton::clicked, scheduler, [scheduler] { scheduler->reject(); });
    header->addTrailing(close);
    return header;
}

// Shows the change as a pair: a badge with the state the object came in with, an arrow, and the
// picker for the state it is to get. The badge is filled from the input and kept in no member, so
// picking another state leaves it alone. The waiting row and the yellow note do go into members,
// because whether they apply depends on later edits.
QWidget *UniversalSchedulerForm::buildStateRow(UniversalScheduler *scheduler)
{
    auto *rowWidget = new QWidget;
    rowWidget->setObjectName(QStringLiteral("schedulerStateRow"));
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(12);
    row->addWidget(caption(L::Scheduler::state() + QLatin1Char(':'), NamedColor::secondary(), rowWidget));
    const QString current = scheduler->m_state.input().objectState;
    auto *badgeBox = new QWidget(rowWidget);
    badgeBox->setObjectName(QStringLiteral("schedulerStateBadge"));
    badgeBox->setAttribute(Qt::WA_StyledBackground);
    // The selector names the box itself; a bare rule would also be applied to the icon and the
    // text inside it. The alpha of 38 out of 255 is about 15 percent, light enough to tint both a
    // bright and a dark background.
    badgeBox->setStyleSheet(QStringLiteral("#schedulerStateBadge { background: rgba(128,128,128,38); border-radius: 4px; }"));
    auto *badgeRow = new QHBoxLayout(badgeBox);
    badgeRow->setContentsMargins(8, 4, 8, 4);
    badgeRow->setSpacing(4);
    badgeRow->addWidget(symbolLabel(SchedulerStyle::stateIcon(current), textColorOr(SchedulerStyle::stateColor(current), scheduler), badgeBox));
    auto *badgeText = caption(GTDStateStyle::localizedStateName(current), QColor(), badgeBox);
    badgeText->setObjectName(QStringLiteral("schedulerStateBadgeText"));
    badgeRow->addWidget(badgeText);
    row->addWidget(badgeBox);
    row->addWidget(symbolLabel(QStringLiteral("arrow.right.circle"), NamedColor::secondary(), rowWidget));
    scheduler->m_statePicker = new QComboBox(rowWidget);
    scheduler->m_statePicker->setObjectName(QStringLiteral("schedulerStatePicker"));
    scheduler->m_statePicker->setAccessibleName(L::Scheduler::state());
    scheduler->m_statePicker->setFixedWidth(130);
    // Each item shows the localized name but carries the state's own string as its data. The
    // handler below reads the data, so the language in use never reaches m_state.
    for (const QString &state : SchedulerState::taskStates())
        scheduler->m_statePicker->addItem(SymbolIcon::icon(SchedulerStyle::stateIcon(state)), GTDStateStyle::localizedStateName(state), state);
    // QComboBox::activated comes only from the user's choice, not from setCurrentIndex(), so this
    // handler needs no m_filling check. The same holds for the other combo boxes in this form.
    QObject::connect(scheduler->m_statePicker, &QComboBox::activated, scheduler, [scheduler](int index) {
        scheduler->m_state.pickState(scheduler->m_statePicker->itemData(index).toString());
        scheduler->refresh();
    });
    row->addWidget(scheduler->m_statePicker);
    // Caption and field share one widget so that they can be shown or hidden together.
    scheduler->m_waitingRow = new QWidget(rowWidget);
    auto *waiting = new QHBoxLayout(scheduler->m_waitingRow);
    waiting->setContentsMargins(0, 0, 0, 0);
    waiting->addWidget(caption(L::Scheduler::from(), NamedColor::secondary(), scheduler->m_waitingRow));
    scheduler->m_waitingFor = new QLineEdit(scheduler->m_waitingRow);
    scheduler->m_waitingFor->setObjectName(QStringLiteral("schedulerWaitingFor"));
    scheduler->m_waitingFor->setPlaceholderText(L::Scheduler::personThing());
    scheduler->m_waitingFor->setAccessibleName(L::Scheduler::personThing());
    scheduler->m_waitingFor->setFixedWidth(150);
    // textEdited is not sent for setText(), so a refresh that fills the field does not come back
    // here. The text is stored as typed, without trimming, and refresh() runs on each keystroke
    // while the field has the focus.
    QObject::connect(scheduler->m_waitingFor, &QLineEdit::textEdited, scheduler, [scheduler](const QString &text) {
        scheduler->m_state.waitingFor = text;
        scheduler->refresh();
    });
    waiting->addWidget(scheduler->m_waitingFor);
    row->addWidget(scheduler->m_waitingRow);
    row->addStretch(1);
    scheduler->m_stateWillChange = caption(L::Scheduler::stateWillChange(), NamedColor::yellow(), rowWidget);
    scheduler->m_stateWillChange->setObjectName(QStringLiteral("schedulerStateWillChange"));
    row->addWidget(scheduler->m_stateWillChange);
    return rowWidget;
}

// Builds only the frame of the summary: the title row with its count, and below it the counters,
// the task dates and the button that takes those dates over. No task is read here, so the labels
// start empty or with a placeholder and are kept in members to be filled later.
QWidget *UniversalSchedulerForm::buildProjectSummary(UniversalScheduler *scheduler)
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("schedulerProjectSummary"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(16, 10, 16, 10);
    column->setSpacing(8);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(symbolLabel(QStringLiteral("list.bullet.rectangle.fill"), NamedColor::purple(), block));
    auto *title = new QLabel(L::Scheduler::tasksInProject(), block);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    titleRow->addWidget(title);
    // The ellipsis stands until the tasks' numbers are put in its place.
    scheduler->m_summaryProgress = caption(QStringLiteral("…"), NamedColor::secondary(), block);
    titleRow->addWidget(scheduler->m_summaryProgress);
    titleRow->addStretch(1);
    scheduler->m_summaryTotal = caption(QString(), NamedColor::secondary(), block);
    scheduler->m_summaryTotal->setObjectName(QStringLiteral("schedulerTaskTotal"));
    titleRow->addWidget(scheduler->m_summaryTotal);
    column->addLayout(titleRow);

    // Counters, dates and the button hang on one widget, so the whole line can be hidden at once
    // while the title row stays.
    scheduler->m_summaryAnalysis = new QWidget(block);
    auto *analysis = new QHBoxLayout(scheduler->m_summaryAnalysis);
    analysis->setContentsMargins(0, 0, 0, 0);
    analysis->setSpacing(20);
    scheduler->m_summaryCounters = new QLabel(scheduler->m_summaryAnalysis);
    scheduler->m_summaryCounters->setObjectName(QStringLiteral("schedulerCounters"));
    setCaptionFont(scheduler->m_summaryCounters);
    analysis->addWidget(scheduler->m_summaryCounters);
    analysis->addWidget(verticalDivider(scheduler->m_summaryAnalysis));
    scheduler->m_summaryDates = new QLabel(scheduler->m_summaryAnalysis);
    scheduler->m_summaryDates->setObjectName(QStringLiteral("schedulerTaskDates"));
    setCaptionFont(scheduler->m_summaryDates);
    analysis->addWidget(scheduler->m_summaryDates);
    scheduler->m_useTaskDates = new QPushButton(SymbolIcon::icon(QStringLiteral("arrow.right.circle")), L::Scheduler::useTaskDates(),
                                                scheduler->m_summaryAnalysis);
    scheduler->m_useTaskDates->setObjectName(QStringLiteral("schedulerUseTaskDates"));
    // In a dialog a QPushButton is auto-default unless told otherwise, and Enter could then press
    // it from a text field. Every push button in this form turns that off.
    scheduler->m_useTaskDates->setAutoDefault(false);
    setCaptionFont(scheduler->m_useTaskDates);
    // The dates are changed in the state first; the two calendars follow through refresh() and are
    // not touched directly.
    QObject::connect(scheduler->m_useTaskDates, &QPushButton::clicked, scheduler, [scheduler] {
        scheduler->m_state.useTaskDates();
        scheduler->refresh();
    });
    analysis->addWidget(scheduler->m_useTaskDates);
    analysis->addStretch(1);
    column->addWidget(scheduler->m_summaryAnalysis);
    return block;
}

// Builds the defer or the due column from the same code; `defer` selects the captions, colours,
// object names, state fields and the members that receive the controls. It has to run once with
// true and once with false, since each call sets only its own side's members and leaves the others
// null.
QWidget *UniversalSchedulerForm::buildDateColumn(UniversalScheduler *scheduler, bool defer)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(4);
    auto *captionRow = new QHBoxLayout;
    captionRow->addStretch(1);
    QLabel *title = caption(defer ? L::Scheduler::deferStart() : L::Scheduler::dueDeadline(),
                            defer ? NamedColor::blue() : NamedColor::orange(), column);
    QFont semibold = title->font();
    semibold.setWeight(QFont::DemiBold);
    title->setFont(semibold);
    captionRow->addWidget(title);
    // Only the defer column has the mark for a required date, so m_deferAsterisk is set in that
    // call alone.
    if (defer) {
        scheduler->m_deferAsterisk = caption(QStringLiteral("*"), NamedColor::red(), column);
        scheduler->m_deferAsterisk->setObjectName(QStringLiteral("schedulerDeferRequired"));
        captionRow->addWidget(scheduler->m_deferAsterisk);
    }
    captionRow->addStretch(1);
    layout->addLayout(captionRow);

    auto *calendar = new QCalendarWidget(column);
    calendar->setObjectName(defer ? QStringLiteral("schedulerDeferCalendar") : QStringLiteral("schedulerDueCalendar"));
    calendar->setAccessibleName(defer ? L::Scheduler::deferStart() : L::Scheduler::dueDeadline());
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(false);
    ThemedCalendar::apply(calendar);
    layout->addWidget(calendar);
    // selectionChanged is also sent when code selects a date. Without the m_filling check, showing
    // a date in the calendar would count as the user picking it, and refresh() would be entered
    // again from within itself. The lambda captures `calendar` because the member for it is set
    // only at the end of this method.
    QObject::connect(calendar, &QCalendarWidget::selectionChanged, scheduler, [scheduler, calendar, defer] {
        if (scheduler->m_filling)
            return;
        if (defer)
            scheduler->m_state.pickDeferDate(calendar->selectedDate());
        else
            scheduler->m_state.pickDueDate(calendar->selectedDate());
        scheduler->refresh();
    });

    auto *timeRow = new QHBoxLayout;
    timeRow->setSpacing(6);
    timeRow->addStretch(1);
    auto *timeEnabled = new QCheckBox(column);
    timeEnabled->setObjectName(defer ? QStringLiteral("schedulerDeferTimeEnabled") : QStringLiteral("schedulerDueTimeEnabled"));
    timeEnabled->setAccessibleName(L::Common::time());
    auto *clock = new QLabel(column);
    auto *time = new QTimeEdit(column);
    time->setObjectName(defer ? QStringLiteral("schedulerDeferTime") : QStringLiteral("schedulerDueTime"));
    time->setAccessibleName(L::Common::time());
    // The format is fixed to the 24-hour clock and does not follow the locale.
    time->setDisplayFormat(QStringLiteral("HH:mm"));
    time->setFixedWidth(80);
    timeRow->addWidget(timeEnabled);
    timeRow->addWidget(clock);
    timeRow->addWidget(time);
    timeRow->addStretch(1);
    layout->addLayout(timeRow);
    layout->addSpacing(8);
    // Only the flag changes here; the time stays in its own field of the state, so whether a time
    // is used and which time it is remain separate values.
    QObject::connect(timeEnabled, &QCheckBox::toggled, scheduler, [scheduler, defer](bool on) {
        if (scheduler->m_filling)
            return;
        (defer ? scheduler->m_state.deferTimeEnabled : scheduler->m_state.dueTimeEnabled) = on;
        scheduler->refresh();
    });
    // timeChanged is sent for each step while the user edits. Going from 09:00 to 10:30 may pass
    // through 10:00, and each value in between is stored and shown.
    QObject::connect(time, &QTimeEdit::timeChanged, scheduler, [scheduler, defer](const QTime &value) {
        if (scheduler->m_filling)
            return;
        (defer ? scheduler->m_state.deferTime : scheduler->m_state.dueTime) = value;
        scheduler->refresh();
    });
    // The controls were built as locals so that one piece of code serves both sides; here they go
    // to the members of the side being built. Until then those members are null, so nothing may
    // use them before the column is finished.
    if (defer) {
        scheduler->m_deferCalendar = calendar;
        scheduler->m_deferTimeEnabled = timeEnabled;
        scheduler->m_deferTime = time;
        scheduler->m_deferClock = clock;
    } else {
        scheduler->m_dueCalendar = calendar;
        scheduler->m_dueTimeEnabled = timeEnabled;
        scheduler->m_dueTime = time;
        scheduler->m_dueClock = clock;
    }
    return column;
}

// Puts the calendar choice and the repeat group side by side. The first step returns a bare layout
// and the second a widget, which is why one is added with addLayout() and the other with
// addWidget().
QWidget *UniversalSchedulerForm::buildOptionsRow(UniversalScheduler *scheduler)
{
    auto *rowWidget = new QWidget;
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(20);
    row->addLayout(buildCalendarChoice(scheduler, rowWidget));
    auto *separator = verticalDivider(rowWidget);
    separator->setFixedHeight(20);
    row->addWidget(separator);
    row->addWidget(buildRepeatGroup(scheduler, rowWidget));
    row->addStretch(1);
    return rowWidget;
}

// A layout cannot be the parent of a widget, so the controls are created as children of
// `rowWidget` and the layout only arranges them. The combo box starts without items.
QLayout *UniversalSchedulerForm::buildCalendarChoice(UniversalScheduler *scheduler, QWidget *rowWidget)
{
    auto *calendarGroup = new QHBoxLayout;
    calendarGroup->setSpacing(8);
    scheduler->m_createEvent = new QCheckBox(L::Scheduler::createCalendarEvent(), rowWidget);
    scheduler->m_createEvent->setObjectName(QStringLiteral("schedulerCreateEvent"));
    scheduler->m_createEvent->setIcon(SymbolIcon::icon(QStringLiteral("calendar.badge.plus")));
    setCaptionFont(scheduler->m_createEvent);
    // toggled also follows setChecked(), hence the check for m_filling.
    QObject::connect(scheduler->m_createEvent, &QCheckBox::toggled, scheduler, [scheduler](bool on) {
        if (scheduler->m_filling)
            return;
        scheduler->m_state.createCalendarEvent = on;
        scheduler->refresh();
    });
    calendarGroup->addWidget(scheduler->m_createEvent);
    scheduler->m_calendar = new QComboBox(rowWidget);
    scheduler->m_calendar->setObjectName(QStringLiteral("schedulerCalendar"));
    scheduler->m_calendar->setAccessibleName(L::Common::calendar());
    scheduler->m_calendar->setFixedWidth(150);
    // What is stored is the item's data, not its visible text, so whoever fills this box must give
    // each item the calendar's value as data.
    QObject::connect(scheduler->m_calendar, &QComboBox::activated, scheduler, [scheduler](int index) {
        scheduler->m_state.selectedCalendar = scheduler->m_calendar->itemData(index).toString();
        scheduler->refresh();
    });
    calendarGroup->addWidget(scheduler->m_calendar);
    return calendarGroup;
}

// The group widget is made first and stored in m_repeatGroup, because buildWeekdayRow() takes its
// parent from that member. Called earlier, it would create the row without a parent.
QWidget *UniversalSchedulerForm::buildRepeatGroup(UniversalScheduler *scheduler, QWidget *rowWidget)
{
    scheduler->m_repeatGroup = new QWidget(rowWidget);
    scheduler->m_repeatGroup->setObjectName(QStringLiteral("schedulerRepeatGroup"));
    auto *repeat = new QHBoxLayout(scheduler->m_repeatGroup);
    repeat->setContentsMargins(0, 0, 0, 0);
    repeat->setSpacing(8);
    // The check box has an icon but no text, so the accessible name is the only thing a screen
    // reader can announce.
    scheduler->m_repeatEnabled = new QCheckBox(scheduler->m_repeatGroup);
    scheduler->m_repeatEnabled->setObjectName(QStringLiteral("schedulerRepeatEnabled"));
    scheduler->m_repeatEnabled->setAccessibleName(L::Capture::repeat());
    scheduler->m_repeatEnabled->setIcon(SymbolIcon::icon(QStringLiteral("arrow.triangle.2.circlepath")));
    repeat->addWidget(scheduler->m_repeatEnabled);
    repeat->addWidget(caption(L::Scheduler::every(), QColor(), scheduler->m_repeatGroup));
    scheduler->m_repeatInterval = new QSpinBox(scheduler->m_repeatGroup);
    scheduler->m_repeatInterval->setObjectName(QStringLiteral("schedulerRepeatInterval"));
    scheduler->m_repeatInterval->setAccessibleName(L::Scheduler::every());
    scheduler->m_repeatInterval->setRange(-9999, 9999);
    scheduler->m_repeatInterval->setButtonSymbols(QAbstractSpinBox::NoButtons);
    scheduler->m_repeatInterval->setFixedWidth(40);
    repeat->addWidget(scheduler->m_repeatInterval);
    scheduler->m_repeatFrequency = new QComboBox(scheduler->m_repeatGroup);
    scheduler->m_repeatFrequency->setObjectName(QStringLiteral("schedulerRepeatFrequency"));
    scheduler->m_repeatFrequency->setAccessibleName(L::Capture::repeat());
    scheduler->m_repeatFrequency->setFixedWidth(75);
    // The frequency travels as an integer in the item's data and is cast back in the handler
    // below. Items can therefore be reordered or translated freely, as long as each keeps its own
    // enumerator.
    scheduler->m_repeatFrequency->addItem(L::Scheduler::day(), int(RecurrenceFrequency::daily));
    scheduler->m_repeatFrequency->addItem(L::Scheduler::week(), int(RecurrenceFrequency::weekly));
    scheduler->m_repeatFrequency->addItem(L::Scheduler::month(), int(RecurrenceFrequency::monthly));
    repeat->addWidget(scheduler->m_repeatFrequency);
    repeat->addWidget(buildWeekdayRow(scheduler));
    QObject::connect(scheduler->m_repeatEnabled, &QCheckBox::toggled, scheduler, [scheduler](bool on) {
        if (scheduler->m_filling)
            return;
        scheduler->m_state.repeatEnabled = on;
        scheduler->refresh();
    });
    // With Qt's default keyboard tracking valueChanged is sent while the user types: entering 12
    // stores 1 first and then 12, with a refresh after each.
    QObject::connect(scheduler->m_repeatInterval, &QSpinBox::valueChanged, scheduler, [scheduler](int value) {
        if (scheduler->m_filling)
            return;
        scheduler->m_state.repeatInterval = value;
        scheduler->refresh();
    });
    QObject::connect(scheduler->m_repeatFrequency, &QComboBox::activated, scheduler, [scheduler](int index) {
        scheduler->m_state.repeatFrequency = RecurrenceFrequency(scheduler->m_repeatFrequency->itemData(index).toInt());
        scheduler->refresh();
    });
    // Lets the whole group be dimmed by a single opacity value. The widget takes ownership of the
    // effect and returns it through graphicsEffect(), so no member is needed.
    // QGraphicsOpacityEffect starts at 0.7, so the opacity has to be set for the group to look
    // fully active.
    scheduler->m_repeatGroup->setGraphicsEffect(new QGraphicsOpacityEffect(scheduler->m_repeatGroup));
    return scheduler->m_repeatGroup;
}

// Builds seven buttons whose index runs from 0 for Sunday to 6 for Saturday, and toggleWeekday()
// gets the same index. The buttons are not checkable, so a click marks nothing by itself; the
// chosen days live in the state. m_weekdayButtons is appended to, so a second call would break the
// match between list position and weekday.
QWidget *UniversalSchedulerForm::buildWeekdayRow(UniversalScheduler *scheduler)
{
    scheduler->m_weekdayRow = new QWidget(scheduler->m_repeatGroup);
    auto *days = new QHBoxLayout(scheduler->m_weekdayRow);
    days->setContentsMargins(0, 0, 0, 0);
    days->setSpacing(2);
    const char *letters[] = {"S", "M", "T", "W", "T", "F", "S"};
    for (int i = 0; i < 7; ++i) {
        auto *day = new QToolButton(scheduler->m_weekdayRow);
        day->setObjectName(QStringLiteral("schedulerWeekday-%1").arg(i));
        day->setText(QLatin1String(letters[i]));
        // QLocale counts Monday as 1 and Sunday as 7, so only Sunday needs converting: index 0
        // becomes 7, while index 3 stays 3 for Wednesday. The full name also tells apart the two
        // buttons marked T and the two marked S.
        day->setAccessibleName(QLocale().dayName(i == 0 ? 7 : i));
        day->setFixedSize(18, 18);
        QFont f = day->font();
        f.setBold(true);
        f.setPixelSize(SchedulerStyle::scaled(9));
        day->setFont(f);
        // The index is captured by value, because the loop variable is gone when the click
        // arrives.
        QObject::connect(day, &QToolButton::clicked, scheduler, [scheduler, i] {
            scheduler->m_state.toggleWeekday(i);
            scheduler->refresh();
        });
        scheduler->m_weekdayButtons.append(day);
        days->addWidget(day);
    }
    return scheduler->m_weekdayRow;
}

// Lays out Clear All on the left, the preview between two stretches, and the closing buttons on
// the right. Clear All and Apply call the popover's own methods, so all handling of a running or
// failed write stays there and not in the form.
QWidget *UniversalSchedulerForm::buildFooter(UniversalScheduler *scheduler)
{
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 10, 16, 10);
    scheduler->m_clearAll = new QPushButton(L::Scheduler::clearAll(), footer);
    scheduler->m_clearAll->setObjectName(QStringLiteral("schedulerClearAll"));
    scheduler->m_clearAll->setFlat(true);
    scheduler->m_clearAll->setAutoDefault(false);
    // Colours the button just created, so it has to come after m_clearAll is set.
    scheduler->restyleClearAll();
    QObject::connect(scheduler->m_clearAll, &QPushButton::clicked, scheduler, &UniversalScheduler::clearAll);
    row->addWidget(scheduler->m_clearAll);
    row->addStretch(1);
    scheduler->m_preview = new QLabel(footer);
    scheduler->m_preview->setObjectName(QStringLiteral("schedulerPreview"));
    // The text is read as markup, so a plain value containing < or & must be escaped before it is
    // put into the preview.
    scheduler->m_preview->setTextFormat(Qt::RichText);
    setCaptionFont(scheduler->m_preview);
    row->addWidget(scheduler->m_preview);
    row->addStretch(1);
    auto *cancel = new QPushButton(L::Common::cancel(), footer);
    cancel->setObjectName(QStringLiteral("schedulerCancel"));
    cancel->setAutoDefault(false);
    QObject::connect(cancel, &QPushButton::clicked, scheduler, [scheduler] { scheduler->reject(); });
    scheduler->m_apply = new QPushButton(L::Common::apply(), footer);
    scheduler->m_apply->setObjectName(QStringLiteral("schedulerApply"));
    scheduler->m_apply->setAutoDefault(false);
    tintButton(scheduler->m_apply, NamedColor::green());
    QObject::connect(scheduler->m_apply, &QPushButton::clicked, scheduler, &UniversalScheduler::applyAndClose);
    // Cancel and Apply have not been added to the row so far; this call places them, which leaves
    // their order to Sheet.
    Sheet::placeButtons(row, cancel, {scheduler->m_apply});
    return footer;
}
