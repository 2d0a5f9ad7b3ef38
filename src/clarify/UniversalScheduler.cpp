/*
 * Runs the sheet in which the dates, state, repetition and calendar event of one task or project
 * are set. One SchedulerState holds the form's values, and refresh() copies them into the widgets.
 * The sheet opens with what its input gives; a background job then brings the calendars and the
 * task list, each handed to the main thread as it arrives. Apply and Clear All collect their
 * parameters on the main thread, send them from a background job and report back there, while
 * m_busy bars a second write and keeps the sheet open.
 */
#include "clarify/UniversalScheduler.h"

#include "base/DateText.h"
#include "base/L.h"
#include "clarify/EditorWidgets.h"
#include "clarify/SchedulerDebugLog.h"
#include "clarify/SchedulerStyle.h"
#include "clarify/UniversalSchedulerForm.h"
#include "data/BridgeClient.h"
#include "data/GTDOps.h"
#include "data/HalvornWriteScope.h"
#include "data/HalvornClient.h"
#include "kit/GTDStateStyle.h"
#include "kit/Contrast.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "platform/Dispatch.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace EditorWidgets;

// The order matters: the state is loaded before the widgets are built from it, and refresh() uses
// most of the widgets without a null check, so it runs only after the last builder. Loading starts
// last, when there is a complete form to fill.
UniversalScheduler::UniversalScheduler(const SchedulerState::Input &input, QWidget *parent)
    : Sheet(parent)
    , m_state(input)
{
    setObjectName(QStringLiteral("UniversalScheduler"));
    setWindowTitle(m_state.isProject() ? L::Scheduler::scheduleProject() : L::Scheduler::scheduleTask());
    setFixedWidth(750);

    SchedulerDebugLog::write(QStringLiteral("onAppear - objectId: ") + input.objectId + QStringLiteral(", objectType: ") +
                             schedulableTypeRawValue(input.objectType) + QStringLiteral(", objectState: ") +
                             input.objectState + QStringLiteral(", isProject: ") +
                             (m_state.isProject() ? QStringLiteral("true") : QStringLiteral("false")));
    m_state.loadCurrentValues();
    // Set before the first refresh(), so a project's summary shows its progress sign from the
    // start. The task part of loadInBackground() clears it, also when the query failed.
    if (m_state.isProject())
        m_state.isLoadingTasks = true;

    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(UniversalSchedulerForm::buildHeader(this));
    // A sheet gets either the project summary or the state row, which is why refresh() tests
    // m_summaryTotal and m_statePicker before using them.
    layout->addWidget(m_state.isProject() ? UniversalSchedulerForm::buildProjectSummary(this)
                                          : UniversalSchedulerForm::buildStateRow(this));
    layout->addWidget(divider(content));
    auto *columns = new QHBoxLayout;
    columns->setSpacing(0);
    columns->addWidget(UniversalSchedulerForm::buildDateColumn(this, true), 1);
    columns->addWidget(verticalDivider(content));
    columns->addWidget(UniversalSchedulerForm::buildDateColumn(this, false), 1);
    layout->addLayout(columns);
    m_warnings = new QWidget(content);
    m_warnings->setObjectName(QStringLiteral("schedulerWarnings"));
    // Lets a plain widget paint the background its style sheet gives. The "#schedulerWarnings"
    // selector keeps the tint, about a tenth opaque (26 of 255), off the icon and the text inside.
    m_warnings->setAttribute(Qt::WA_StyledBackground);
    m_warnings->setStyleSheet(QStringLiteral("#schedulerWarnings { background: rgba(255,204,0,26); }"));
    auto *warningLayout = new QHBoxLayout(m_warnings);
    warningLayout->setContentsMargins(16, 8, 16, 8);
    warningLayout->addWidget(symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), NamedColor::yellow(), m_warnings),
                             0, Qt::AlignTop);
    m_warningText = caption(QString(), NamedColor::yellow(), m_warnings);
    m_warningText->setObjectName(QStringLiteral("schedulerWarningText"));
    warningLayout->addWidget(m_warningText, 1);
    layout->addWidget(m_warnings);
    layout->addWidget(divider(content));
    layout->addWidget(UniversalSchedulerForm::buildOptionsRow(this));
    layout->addWidget(divider(content));
    m_error = caption(QString(), NamedColor::red(), content);
    m_error->setObjectName(QStringLiteral("schedulerError"));
    m_error->setWordWrap(true);
    m_error->setContentsMargins(16, 6, 16, 0);
    m_error->hide();
    layout->addWidget(m_error);
    layout->addWidget(UniversalSchedulerForm::buildFooter(this));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new ThemeAwareView(content, nullptr, this));
    refresh();
    loadInBackground();
}

// Returns at once, as open() does not wait for the user. The sheet deletes itself on closing, so a
// caller that keeps the pointer longer needs a QPointer. onApply hangs on accepted(), which
// finishWrite() brings about after a successful Apply or Clear All alike; cancelling does not call
// it.
UniversalScheduler *UniversalScheduler::present(const SchedulerState::Input &input, QWidget *parent,
                                                std::function<void()> onApply)
{
    auto *sheet = new UniversalScheduler(input, parent ? parent->window() : nullptr);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (onApply)
        connect(sheet, &QDialog::accepted, sheet, [onApply] { onApply(); });
    sheet->open();
    return sheet;
}

// Makes both queries one after the other in a single background job and posts each result
// separately, so the calendars appear without waiting for the tasks. The job works on copies of
// the input and the project flag; `self` is looked into only on the main thread, where the sheet
// lives and may have been closed meanwhile.
void UniversalScheduler::loadInBackground()
{
    QPointer<UniversalScheduler> self(this);
    const SchedulerState::Input input = m_state.input();
    const bool project = m_state.isProject();
    runInBackground([self, input, project] {
        QStringList titles;
        QStringList ids;
        // Tells a failed query from an empty list: an empty list is applied, a failure leaves the
        // state's calendars as they are.
        bool calendarsOk = false;
        if (const auto reply = BridgeClient::query(QStringLiteral("calendar"), QStringLiteral("calendars"))) {
            const QJsonValue list = reply->value(QStringLiteral("data")).toObject().value(QStringLiteral("calendars"));
            if (list.isArray()) {
                calendarsOk = true;
                for (const QJsonValue &row : list.toArray()) {
                    const QJsonValue title = row.toObject().value(QStringLiteral("title"));
                    // Title and id are added together or not at all, so the two lists stay the
                    // same length and an index means the same calendar in both. A calendar without
                    // a text id keeps its place with an empty one.
                    if (title.isString()) {
                        titles.append(title.toString());
                        ids.append(row.toObject().value(QStringLiteral("id")).toString());
                    }
                }
            }
        }
        runOnMain(self, [self, titles, ids, calendarsOk] {
            if (!self)
                return;
            if (calendarsOk)
                self->m_state.applyCalendars(titles, ids);
            // Set after a failure too: it says that the query is over, not that there are
            // calendars.
            self->m_calendarsLoaded = true;
            self->refresh();
            Q_EMIT self->calendarsLoaded();
        });

        if (project)
            SchedulerDebugLog::write(QStringLiteral("loadProjectTasks called - objectId: ") + input.objectId +
                                     QStringLiteral(", isProject: true"));
        // Asked for a single task as well, since the repetition is read from the task's
        // "properties" and the sheet's input is not used for it.
        const auto tasks = HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("tasks"));
        std::optional<QJsonObject> properties;
        std::optional<TaskDateAnalysis> analysis;
        if (tasks && tasks->isArray()) {
            const QJsonArray rows = tasks->toArray();
            for (const QJsonValue &row : rows) {
                if (row.toObject().value(QStringLiteral("task_id")).toString() == input.objectId) {
                    // A row that is found but has no "properties" object gives an empty object
                    // here, which loadRepetition() receives just as when no row was found.
                    properties = row.toObject().value(QStringLiteral("properties")).toObject();
                    break;
                }
            }
            if (project) {
                SchedulerDebugLog::write(QStringLiteral("Total tasks: ") + QString::number(rows.size()));
                const QList<ProjectTaskInfo> own = TaskDateAnalysis::tasksOfProject(rows, input.objectId);
                SchedulerDebugLog::write(QStringLiteral("Filtered tasks for ") + input.objectId + QStringLiteral(": ") +
                                         QString::number(own.size()));
                // A project without tasks still gets an analysis. It stays unset only for a task
                // or when the list did not load, and the summary then hides its counters.
                analysis = TaskDateAnalysis::analyze(own);
            }
        } else if (project) {
            SchedulerDebugLog::write(QStringLiteral("Failed to get tasks"));
        }
        runOnMain(self, [self, properties, analysis] {
            if (!self)
                return;
            // Without the task's properties (the list did not load or does
            // not hold it) the repetition counts as none: a repetition the
            // user turns on is then sent whole, and one left off sends
            // nothing, so the task's unknown repetition is not cleared.
            self->m_state.loadRepetition(properties.value_or(QJsonObject()));
            if (analysis)
                self->m_state.applyProjectAnalysis(*analysis);
            // Both flags change whether or not the list arrived, so a failed query ends the
            // progress sign and still unlocks the repeat controls.
            self->m_state.isLoadingTasks = false;
            self->m_tasksLoaded = true;
            self->refresh();
            Q_EMIT self->tasksLoaded();
        });
    });
}

// The plain-text counterpart of refreshPreview(), with the same conditions but the raw state name
// and partly other symbols. A condition changed in one has to be changed in the other. With only a
// due date set and the state untouched, the result is the single part that starts with "! ".
QString UniversalScheduler::previewText() const
{
    QStringList parts;
    const SchedulerState &s = m_state;
    if (!s.isProject() && s.selectedState != s.input().objectState)
        parts.append(s.selectedState);
    if (s.deferEnabled)
        parts.append(QStringLiteral("→ ") + SchedulerState::formatPreview(s.deferDate, s.deferTime, s.deferTimeEnabled));
    if (s.dueEnabled)
        parts.append(QStringLiteral("! ") + SchedulerState::formatPreview(s.dueDate, s.dueTime, s.dueTimeEnabled));
    if (s.createCalendarEvent && !s.selectedCalendar.isEmpty())
        parts.append(QStringLiteral("📅 ") + s.selectedCalendar);
    return parts.join(QStringLiteral("   "));
}

// Brings all widgets in line with m_state and may be called as often as needed after the form is
// built. m_filling is a plain flag, not a counter: a refresh() started from within another would
// lower it before the outer one is done. While it is up, changeEvent() does not start a further
// refresh.
void UniversalScheduler::refresh()
{
    m_filling = true;
    if (m_statePicker) {
        // A state the picker does not list gives index -1, which leaves the picker without a
        // selection and m_state unchanged.
        m_statePicker->setCurrentIndex(m_statePicker->findData(m_state.selectedState));
        m_waitingRow->setVisible(m_state.selectedState == QLatin1String("WAITING"));
        m_stateWillChange->setVisible(m_state.selectedState != m_state.input().objectState);
    }
    if (m_summaryTotal)
        refreshSummary();
    refreshDates();
    refreshCalendar();
    refreshRepeat();
    refreshPreview();
    // Apply also waits for the state to allow it; Clear All depends on m_busy alone, as it does
    // not send the form's values.
    m_apply->setEnabled(!m_busy && m_state.canApply());
    m_clearAll->setEnabled(!m_busy);
    m_filling = false;
}

// Shows the progress sign while the tasks load and the counts once an analysis is there. Before
// that, or after a failed load, the total is blank and the analysis part hidden.
void UniversalScheduler::refreshSummary()
{
    const SchedulerState &s = m_state;
    const QColor surface = ThemeAwareView::themeFor(this).background();
    m_summaryProgress->setVisible(s.isLoadingTasks);
    m_summaryTotal->setText(s.taskAnalysis ? QString::number(s.taskAnalysis->totalTasks) + QLatin1Char(' ') +
                                                 L::Scheduler::tasks()
                                           : QString());
    m_summaryAnalysis->setVisible(s.taskAnalysis.has_value());
    if (s.taskAnalysis) {
        const TaskDateAnalysis &a = *s.taskAnalysis;
        QStringList counters;
        // Counters at zero are left out: with 2 next, 0 to do and 1 waiting, the line reads "⚡ 2"
        // and "◷ 1".
        if (a.nextCount > 0)
            counters.append(SchedulerStyle::colorSpan(QStringLiteral("⚡ %1").arg(a.nextCount), NamedColor::green(), surface));
        if (a.todoCount > 0)
            counters.append(SchedulerStyle::colorSpan(QStringLiteral("○ %1").arg(a.todoCount), NamedColor::blue(), surface));
        if (a.waitingCount > 0)
            counters.append(SchedulerStyle::colorSpan(QStringLiteral("◷ %1").arg(a.waitingCount), NamedColor::orange(), surface));
        m_summaryCounters->setText(counters.join(QStringLiteral("&nbsp;&nbsp;&nbsp;")));
        QStringList dates;
        // The label shows HTML, so the translated word and the date are escaped while
        // colorSpan()'s markup is not. The moment is turned into local time before its day is
        // taken, because the day can differ: 23:30 UTC is already 01:30 on the next day at UTC+2.
        if (a.earliestDefer)
            dates.append(SchedulerStyle::colorSpan(QStringLiteral("→ "), NamedColor::blue(), surface) +
                         (L::Scheduler::earliest() + QStringLiteral(": ") +
                          DateText::dayMonth(a.earliestDefer->toLocalTime().date()))
                             .toHtmlEscaped());
        if (a.latestDue)
            dates.append(SchedulerStyle::colorSpan(QStringLiteral("! "), NamedColor::orange(), surface) +
                         (L::Scheduler::latestDue() + QStringLiteral(": ") +
                          DateText::dayMonth(a.latestDue->toLocalTime().date()))
                             .toHtmlEscaped());
        m_summaryDates->setText(dates.isEmpty() ? L::Scheduler::noScheduledTasks().toHtmlEscaped()
                                                : dates.join(QStringLiteral("&nbsp;&nbsp;")));
        // Offered under the same condition that fills the dates line: one of the two dates is
        // enough, and with neither the line says that no task is scheduled.
        m_useTaskDates->setVisible(a.earliestDefer || a.latestDue);
    }
}

// Sets the day and the time even where the time is switched off; the time field is then only
// disabled, so the chosen time is still there when it is switched on again.
void UniversalScheduler::refreshDates()
{
    const SchedulerState &s = m_state;
    // May be null, unlike the other date widgets used here, so the check has to stay.
    if (m_deferAsterisk)
        m_deferAsterisk->setVisible(s.selectedState == QLatin1String("NEXT"));
    m_deferCalendar->setSelectedDate(s.deferDate);
    m_dueCalendar->setSelectedDate(s.dueDate);
    m_deferTimeEnabled->setChecked(s.deferTimeEnabled);
    m_deferTime->setTime(s.deferTime);
    m_deferTime->setEnabled(s.deferTimeEnabled);
    m_dueTimeEnabled->setChecked(s.dueTimeEnabled);
    m_dueTime->setTime(s.dueTime);
    m_dueTime->setEnabled(s.dueTimeEnabled);
    const int clockSize = SchedulerStyle::scaled(12);
    m_deferClock->setPixmap(SymbolIcon::pixmap(QStringLiteral("clock"),
                                               s.deferTimeEnabled ? NamedColor::blue() : NamedColor::secondary(),
                                               clockSize, devicePixelRatioF()));
    // The clocks are pixmaps with their colour drawn in, so they are made anew each time: tinted
    // while the time counts, grey while it does not, and at the screen's pixel ratio to stay
    // sharp.
    m_dueClock->setPixmap(SymbolIcon::pixmap(QStringLiteral("clock"),
                                             s.dueTimeEnabled ? NamedColor::orange() : NamedColor::secondary(),
                                             clockSize, devicePixelRatioF()));
}

void UniversalScheduler::refreshCalendar()
{
    const SchedulerState &s = m_state;
    const QStringList warnings = s.alignmentWarnings();
    m_warnings->setVisible(!warnings.isEmpty());
    m_warningText->setText(warnings.join(QLatin1Char('\n')));

    m_createEvent->setChecked(s.createCalendarEvent);
    m_calendar->setVisible(s.createCalendarEvent);
    // The list is rebuilt on each refresh, as the calendars arrive after the first one. Entry 0 is
    // the prompt and carries an empty value, so real calendars start at 1.
    m_calendar->clear();
    m_calendar->addItem(L::Scheduler::selectCalendar(), QString());
    for (const QString &title : s.availableCalendars)
        m_calendar->addItem(title, title);
    // findData() gives -1 for a calendar that is not in the list, and max() turns that into the
    // prompt. With "Home" and "Work" loaded, a chosen "Work" gives index 2.
    m_calendar->setCurrentIndex(std::max(0, m_calendar->findData(s.selectedCalendar)));
}

void UniversalScheduler::refreshRepeat()
{
    const SchedulerState &s = m_state;
    // The repeat controls wait for the task's repetition, so they never
    // start from a blank that Apply could mistake for "no repetition".
    m_repeatGroup->setEnabled(m_tasksLoaded && !s.repetitionInFile());
    // A repetition only the file can express: the check box says the task
    // repeats and why it cannot be changed; no interval or unit stands for
    // one it does not have.
    m_repeatGroup->setToolTip(s.repetitionInFileText());
    // Only the direct children are switched; widgets nested deeper follow their parent's
    // visibility. The check box is left out so that it can still show that the task repeats.
    for (QWidget *control : m_repeatGroup->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (control != m_repeatEnabled)
            control->setVisible(!s.repetitionInFile());
    m_repeatEnabled->setChecked(s.repeatEnabled);
    m_repeatInterval->setValue(s.repeatInterval);
    m_repeatInterval->setEnabled(s.repeatEnabled);
    // Yearly joins the picker the first time the state holds it; the findData() test keeps later
    // refreshes from adding it again. Without the entry the next line would look up -1 and leave
    // the picker blank.
    if (s.repeatFrequency == RecurrenceFrequency::yearly && m_repeatFrequency->findData(int(RecurrenceFrequency::yearly)) < 0)
        m_repeatFrequency->addItem(L::Scheduler::year(), int(RecurrenceFrequency::yearly));
    m_repeatFrequency->setCurrentIndex(m_repeatFrequency->findData(int(s.repeatFrequency)));
    m_repeatFrequency->setEnabled(s.repeatEnabled);
    // Has to come after the loop above, which shows direct children whatever the frequency is. The
    // row is for a weekly repetition that is switched on and can be edited here.
    m_weekdayRow->setVisible(s.repeatEnabled && s.repeatFrequency == RecurrenceFrequency::weekly && !s.repetitionInFile());
    for (int i = 0; i < m_weekdayButtons.size(); ++i) {
        // A button's position in the row is also the weekday number kept in repeatWeekdays, so the
        // buttons must stay in that order.
        const bool on = s.repeatWeekdays.contains(i);
        m_weekdayButtons[i]->setStyleSheet(
            on ? QStringLiteral("background: %1; color: %2; border-radius: 3px;")
                     .arg(NamedColor::purple().name(), Contrast::textOn(NamedColor::purple()).name())
               : QStringLiteral("background: rgba(128,128,128,38); color: %1; border-radius: 3px;")
                     .arg(ThemeAwareView::themeFor(this).text().name()));
    }
    if (auto *fade = qobject_cast<QGraphicsOpacityEffect *>(m_repeatGroup->graphicsEffect()))
        fade->setOpacity(s.repeatEnabled ? 1.0 : 0.6);
}

// Builds the coloured line of what is currently chosen. The state appears only for a task and only
// when it differs from the one the sheet was opened with; the calendar needs both the switch and a
// chosen name. With nothing chosen the label becomes empty.
void UniversalScheduler::refreshPreview()
{
    const SchedulerState &s = m_state;
    const QColor surface = ThemeAwareView::themeFor(this).background();
    QStringList html;
    if (!s.isProject() && s.selectedState != s.input().objectState)
        html.append(SchedulerStyle::colorSpan(GTDStateStyle::localizedStateName(s.selectedState), textColorOr(SchedulerStyle::stateColor(s.selectedState), this), surface));
    if (s.deferEnabled)
        html.append(SchedulerStyle::colorSpan(QStringLiteral("→ ") + SchedulerState::formatPreview(s.deferDate, s.deferTime, s.deferTimeEnabled),
                                              NamedColor::blue(), surface));
    if (s.dueEnabled)
        html.append(SchedulerStyle::colorSpan(QStringLiteral("⚑ ") + SchedulerState::formatPreview(s.dueDate, s.dueTime, s.dueTimeEnabled),
                                              NamedColor::orange(), surface));
    if (s.createCalendarEvent && !s.selectedCalendar.isEmpty())
        html.append(SchedulerStyle::colorSpan(QStringLiteral("▦ ") + s.selectedCalendar, NamedColor::green(), surface));
    m_preview->setText(html.join(QStringLiteral("&nbsp;&nbsp;&nbsp;")));
}

// Theme colours are written into pixmaps, style sheets and HTML, so they do not follow a new
// palette by themselves and are worked out again here. A palette change can arrive while the
// constructor is still running, before the buttons exist, hence the test of m_apply; the test of
// m_filling keeps refresh() from being entered twice.
void UniversalScheduler::changeEvent(QEvent *event)
{
    Sheet::changeEvent(event);
    if (event->type() != QEvent::PaletteChange || !m_apply || m_filling)
        return;
    restyleClearAll();
    refresh();
}

// Kept apart from refresh() because the colour depends on the theme alone and not on m_state.
void UniversalScheduler::restyleClearAll()
{
    m_clearAll->setStyleSheet(QStringLiteral("color: %1;").arg(
        Contrast::readable(NamedColor::red(), ThemeAwareView::themeFor(this).background()).name()));
}

// Asks isHidden() and not isVisible(), since the latter is also false while the sheet itself is
// not on screen, and a message that is set would then be missed.
QString UniversalScheduler::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

// An empty text hides the label, which is how a new write clears the message of the one before.
void UniversalScheduler::setError(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

// Saves the dates and then, if one is wanted, the calendar event. Ends in one of three ways: all
// saved closes the sheet, failed dates leave it open with nothing sent for the event, and saved
// dates with a failed event leave it open with the event's error.
void UniversalScheduler::applyAndClose()
{
    if (m_busy || !m_state.canApply())
        return;
    // Parameters and flags are taken before the background job starts, so the job never reads
    // m_state, and what is sent is what the form held when Apply was pressed.
    const QJsonObject params = m_state.applyParams();
    const std::optional<QJsonObject> event = m_state.calendarEventParams();
    const SchedulerState::Input input = m_state.input();
    const bool project = m_state.isProject();
    const bool deferEnabled = m_state.deferEnabled;
    const bool dueEnabled = m_state.dueEnabled;
    m_busy = true;
    setError(QString());
    refresh();
    QPointer<UniversalScheduler> self(this);
    // Apply pressed again after a time-out repeats the requests, which
    // halvornd and halvorn-bridge answer with the first outcome: neither the
    // dates nor the calendar event are made twice.
    const QString key = HalvornWriteScope::keyOf(this);
    runInBackground([self, params, event, input, project, deferEnabled, dueEnabled, key] {
        SchedulerDebugLog::applyStarted(input.objectId, input.objectTitle, project, deferEnabled, dueEnabled, params);
        // The same object id goes into a different place of the change notice: third for a
        // project, second for a task, with the other one left unset.
        const GTDChangeInfo info = project
            ? GTDChangeInfo{GTDChangeType::projectUpdated, std::nullopt, input.objectId, std::nullopt}
            : GTDChangeInfo{GTDChangeType::taskUpdated, input.objectId, std::nullopt, std::nullopt};
        bool ok = false;
        bool unanswered = false;
        // Starts as true so that an Apply without an event, or one whose dates failed, is not
        // reported as an event failure.
        bool eventOk = true;
        bool eventUnanswered = false;
        QString bridgeError;
        {
            // The scope spans both requests, and unanswered() is read while it still exists,
            // straight after the request it is about.
            HalvornWriteScope scope(key);
            ok = GTDOps::shared().sendTaskRequest(QStringLiteral("update"), params, info);
            unanswered = !ok && scope.unanswered();
            SchedulerDebugLog::applyFinished(ok ? std::optional<QJsonValue>(QJsonValue(true)) : std::nullopt);
            // The event is asked for only once the dates are saved, so a refused update leaves no
            // event behind for dates the task does not have.
            if (ok && event) {
                const auto reply = BridgeClient::query(QStringLiteral("calendar"), QStringLiteral("create"), *event);
                // A reply alone is not enough: it must carry "success" as true. The error text
                // comes from the reply, or says that no answer came when there was none.
                eventOk = reply && reply->value(QStringLiteral("success")).toBool();
                eventUnanswered = !eventOk && scope.unanswered();
                if (!eventOk)
                    bridgeError = reply ? reply->value(QStringLiteral("error")).toString() : L::TaskEditor::noAnswer();
            }
        }
        runOnMain(self, [self, ok, eventOk, eventUnanswered, bridgeError, unanswered] {
            if (!self)
                return;
            // Handled here and not in finishWrite(), whose success branch would end the action and
            // close the sheet, and whose failure branch would say that the dates were not saved.
            if (ok && !eventOk) {
                // The dates are saved; the action stays open, so that Apply
                // again repeats the event's request id.
                self->m_busy = false;
                self->setError(eventUnanswered ? L::text(QStringLiteral("scheduler.eventUnanswered"))
                                               : L::Scheduler::eventFailed(bridgeError.isEmpty() ? L::TaskEditor::noAnswer()
                                                                                                 : bridgeError));
                self->refresh();
                Q_EMIT self->finished(false);
                return;
            }
            self->finishWrite(ok, unanswered);
        });
    });
}

// Takes the same way as applyAndClose() but with the parameters that clear, without a calendar
// event and without asking canApply(). The form's own values are not touched, so after a failure
// they are still there to apply.
void UniversalScheduler::clearAll()
{
    if (m_busy)
        return;
    const QJsonObject params = m_state.clearParams();
    const SchedulerState::Input input = m_state.input();
    const bool project = m_state.isProject();
    m_busy = true;
    setError(QString());
    refresh();
    QPointer<UniversalScheduler> self(this);
    const QString key = HalvornWriteScope::keyOf(this);
    runInBackground([self, params, input, project, key] {
        const GTDChangeInfo info = project
            ? GTDChangeInfo{GTDChangeType::projectUpdated, std::nullopt, input.objectId, std::nullopt}
            : GTDChangeInfo{GTDChangeType::taskUpdated, input.objectId, std::nullopt, std::nullopt};
        bool ok = false;
        bool unanswered = false;
        {
            HalvornWriteScope scope(key);
            ok = GTDOps::shared().sendTaskRequest(QStringLiteral("update"), params, info);
            unanswered = !ok && scope.unanswered();
        }
        // If the sheet was destroyed meanwhile, the request has still been made; only its outcome
        // is dropped.
        runOnMain(self, [self, ok, unanswered] {
            if (self)
                self->finishWrite(ok, unanswered);
        });
    });
}

// Common end of both writes, on the main thread. m_busy goes down first, so that the refresh()
// after a failure enables the buttons again. On success the action is closed and finished(true)
// sent before accept(), which takes the sheet off the screen and, when present() made it, has it
// deleted.
void UniversalScheduler::finishWrite(bool ok, bool unanswered)
{
    m_busy = false;
    if (ok) {
        HalvornWriteScope::actionSucceeded(this);
        Q_EMIT finished(true);
        accept();
        return;
    }
    // Not answered is not refused: halvornd may still save the dates.
    setError(unanswered ? L::text(QStringLiteral("scheduler.applyUnanswered")) : L::Scheduler::applyFailed());
    refresh();
    Q_EMIT finished(false);
}

// Escape and the window's close button come through here as well, so ignoring the call while a
// write is running keeps the sheet open until its outcome can be shown.
void UniversalScheduler::reject()
{
    if (m_busy)
        return;
    QDialog::reject();
}

#include "moc_UniversalScheduler.cpp"
