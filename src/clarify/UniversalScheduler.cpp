#include "clarify/UniversalScheduler.h"

#include "base/DateText.h"
#include "base/L.h"
#include "clarify/EditorWidgets.h"
#include "clarify/SchedulerDebugLog.h"
#include "data/BridgeClient.h"
#include "data/GTDOps.h"
#include "data/HalvornClient.h"
#include "kit/Contrast.h"
#include "kit/FontScaleManager.h"
#include "kit/GTDStateStyle.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemedCalendar.h"
#include "platform/Dispatch.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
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

namespace {

// The popover's own state colours and symbols (upper-cased keyword).
QColor schedulerStateColor(const QString &state)
{
    const QString s = state.toUpper();
    if (s == QLatin1String("NEXT") || s == QLatin1String("DONE"))
        return NamedColor::green();
    if (s == QLatin1String("TODO"))
        return NamedColor::blue();
    if (s == QLatin1String("WAITING"))
        return NamedColor::orange();
    if (s == QLatin1String("SOMEDAY"))
        return NamedColor::secondary();
    if (s == QLatin1String("PROJECT"))
        return NamedColor::purple();
    return QColor(); // the theme's text colour
}

QString schedulerStateIcon(const QString &state)
{
    const QString s = state.toUpper();
    if (s == QLatin1String("NEXT"))
        return QStringLiteral("bolt.circle.fill");
    if (s == QLatin1String("WAITING"))
        return QStringLiteral("clock.fill");
    if (s == QLatin1String("SOMEDAY"))
        return QStringLiteral("cloud.fill");
    if (s == QLatin1String("DONE"))
        return QStringLiteral("checkmark.circle.fill");
    if (s == QLatin1String("PROJECT"))
        return QStringLiteral("folder.fill");
    return QStringLiteral("circle");
}

QString schedulerColorSpan(const QString &text, const QColor &color)
{
    return QStringLiteral("<span style=\"color:%1\">%2</span>").arg(color.name(), text.toHtmlEscaped());
}

int schedulerScaled(double points)
{
    return int(points * FontScaleManager::shared().scale() + 0.5);
}

} // namespace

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
    if (m_state.isProject())
        m_state.isLoadingTasks = true;

    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(divider(content));
    layout->addWidget(m_state.isProject() ? buildProjectSummary() : buildStateRow());
    layout->addWidget(divider(content));
    auto *columns = new QHBoxLayout;
    columns->setSpacing(0);
    columns->addWidget(buildDateColumn(true), 1);
    columns->addWidget(verticalDivider(content));
    columns->addWidget(buildDateColumn(false), 1);
    layout->addLayout(columns);
    m_warnings = new QWidget(content);
    m_warnings->setObjectName(QStringLiteral("schedulerWarnings"));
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
    layout->addWidget(buildOptionsRow());
    layout->addWidget(divider(content));
    m_error = caption(QString(), NamedColor::red(), content);
    m_error->setObjectName(QStringLiteral("schedulerError"));
    m_error->setWordWrap(true);
    m_error->setContentsMargins(16, 6, 16, 0);
    m_error->hide();
    layout->addWidget(m_error);
    layout->addWidget(buildFooter());

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new ThemeAwareView(content, nullptr, this));
    refresh();
    loadInBackground();
}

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

QWidget *UniversalScheduler::buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 16, 10);
    auto *title = new QLabel(m_state.isProject() ? L::Scheduler::scheduleProject() : L::Scheduler::scheduleTask(), header);
    title->setObjectName(QStringLiteral("schedulerTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    row->addWidget(title);
    row->addStretch(1);
    auto *objectTitle = caption(m_state.input().objectTitle, NamedColor::secondary(), header);
    objectTitle->setObjectName(QStringLiteral("schedulerObjectTitle"));
    row->addWidget(objectTitle);
    row->addStretch(1);
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("schedulerClose"));
    close->setAccessibleName(L::Common::cancel());
    close->setAutoRaise(true);
    close->setIcon(SymbolIcon::icon(QStringLiteral("xmark.circle.fill")));
    connect(close, &QToolButton::clicked, this, [this] { reject(); });
    row->addWidget(close);
    return header;
}

QWidget *UniversalScheduler::buildStateRow()
{
    auto *rowWidget = new QWidget;
    rowWidget->setObjectName(QStringLiteral("schedulerStateRow"));
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(12);
    row->addWidget(caption(L::Scheduler::state() + QLatin1Char(':'), NamedColor::secondary(), rowWidget));
    const QString current = m_state.input().objectState;
    auto *badgeBox = new QWidget(rowWidget);
    badgeBox->setObjectName(QStringLiteral("schedulerStateBadge"));
    badgeBox->setAttribute(Qt::WA_StyledBackground);
    badgeBox->setStyleSheet(QStringLiteral("#schedulerStateBadge { background: rgba(128,128,128,38); border-radius: 4px; }"));
    auto *badgeRow = new QHBoxLayout(badgeBox);
    badgeRow->setContentsMargins(8, 4, 8, 4);
    badgeRow->setSpacing(4);
    badgeRow->addWidget(symbolLabel(schedulerStateIcon(current), textColorOr(schedulerStateColor(current), this), badgeBox));
    auto *badgeText = caption(current, QColor(), badgeBox);
    badgeText->setObjectName(QStringLiteral("schedulerStateBadgeText"));
    badgeRow->addWidget(badgeText);
    row->addWidget(badgeBox);
    row->addWidget(symbolLabel(QStringLiteral("arrow.right.circle"), NamedColor::secondary(), rowWidget));
    m_statePicker = new QComboBox(rowWidget);
    m_statePicker->setObjectName(QStringLiteral("schedulerStatePicker"));
    m_statePicker->setAccessibleName(L::Scheduler::state());
    m_statePicker->setFixedWidth(130);
    for (const QString &state : SchedulerState::taskStates())
        m_statePicker->addItem(SymbolIcon::icon(schedulerStateIcon(state)), GTDStateStyle::localizedStateName(state), state);
    connect(m_statePicker, &QComboBox::activated, this, [this](int index) {
        m_state.pickState(m_statePicker->itemData(index).toString());
        refresh();
    });
    row->addWidget(m_statePicker);
    m_waitingRow = new QWidget(rowWidget);
    auto *waiting = new QHBoxLayout(m_waitingRow);
    waiting->setContentsMargins(0, 0, 0, 0);
    waiting->addWidget(caption(L::Scheduler::from(), NamedColor::secondary(), m_waitingRow));
    m_waitingFor = new QLineEdit(m_waitingRow);
    m_waitingFor->setObjectName(QStringLiteral("schedulerWaitingFor"));
    m_waitingFor->setPlaceholderText(L::Scheduler::personThing());
    m_waitingFor->setAccessibleName(L::Scheduler::personThing());
    m_waitingFor->setFixedWidth(150);
    connect(m_waitingFor, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_state.waitingFor = text;
        refresh();
    });
    waiting->addWidget(m_waitingFor);
    row->addWidget(m_waitingRow);
    row->addStretch(1);
    m_stateWillChange = caption(L::Scheduler::stateWillChange(), NamedColor::yellow(), rowWidget);
    m_stateWillChange->setObjectName(QStringLiteral("schedulerStateWillChange"));
    row->addWidget(m_stateWillChange);
    return rowWidget;
}

QWidget *UniversalScheduler::buildProjectSummary()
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
    m_summaryProgress = caption(QStringLiteral("…"), NamedColor::secondary(), block);
    titleRow->addWidget(m_summaryProgress);
    titleRow->addStretch(1);
    m_summaryTotal = caption(QString(), NamedColor::secondary(), block);
    m_summaryTotal->setObjectName(QStringLiteral("schedulerTaskTotal"));
    titleRow->addWidget(m_summaryTotal);
    column->addLayout(titleRow);

    m_summaryAnalysis = new QWidget(block);
    auto *analysis = new QHBoxLayout(m_summaryAnalysis);
    analysis->setContentsMargins(0, 0, 0, 0);
    analysis->setSpacing(20);
    m_summaryCounters = new QLabel(m_summaryAnalysis);
    m_summaryCounters->setObjectName(QStringLiteral("schedulerCounters"));
    setCaptionFont(m_summaryCounters);
    analysis->addWidget(m_summaryCounters);
    analysis->addWidget(verticalDivider(m_summaryAnalysis));
    m_summaryDates = new QLabel(m_summaryAnalysis);
    m_summaryDates->setObjectName(QStringLiteral("schedulerTaskDates"));
    setCaptionFont(m_summaryDates);
    analysis->addWidget(m_summaryDates);
    m_useTaskDates = new QPushButton(SymbolIcon::icon(QStringLiteral("arrow.right.circle")), L::Scheduler::useTaskDates(),
                                     m_summaryAnalysis);
    m_useTaskDates->setObjectName(QStringLiteral("schedulerUseTaskDates"));
    m_useTaskDates->setAutoDefault(false);
    setCaptionFont(m_useTaskDates);
    connect(m_useTaskDates, &QPushButton::clicked, this, [this] {
        m_state.useTaskDates();
        refresh();
    });
    analysis->addWidget(m_useTaskDates);
    analysis->addStretch(1);
    column->addWidget(m_summaryAnalysis);
    return block;
}

QWidget *UniversalScheduler::buildDateColumn(bool defer)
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
    if (defer) {
        m_deferAsterisk = caption(QStringLiteral("*"), NamedColor::red(), column);
        m_deferAsterisk->setObjectName(QStringLiteral("schedulerDeferRequired"));
        captionRow->addWidget(m_deferAsterisk);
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
    connect(calendar, &QCalendarWidget::selectionChanged, this, [this, calendar, defer] {
        if (m_filling)
            return;
        if (defer)
            m_state.pickDeferDate(calendar->selectedDate());
        else
            m_state.pickDueDate(calendar->selectedDate());
        refresh();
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
    time->setDisplayFormat(QStringLiteral("HH:mm"));
    time->setFixedWidth(80);
    timeRow->addWidget(timeEnabled);
    timeRow->addWidget(clock);
    timeRow->addWidget(time);
    timeRow->addStretch(1);
    layout->addLayout(timeRow);
    layout->addSpacing(8);
    connect(timeEnabled, &QCheckBox::toggled, this, [this, defer](bool on) {
        if (m_filling)
            return;
        (defer ? m_state.deferTimeEnabled : m_state.dueTimeEnabled) = on;
        refresh();
    });
    connect(time, &QTimeEdit::timeChanged, this, [this, defer](const QTime &value) {
        if (m_filling)
            return;
        (defer ? m_state.deferTime : m_state.dueTime) = value;
        refresh();
    });
    if (defer) {
        m_deferCalendar = calendar;
        m_deferTimeEnabled = timeEnabled;
        m_deferTime = time;
        m_deferClock = clock;
    } else {
        m_dueCalendar = calendar;
        m_dueTimeEnabled = timeEnabled;
        m_dueTime = time;
        m_dueClock = clock;
    }
    return column;
}

QWidget *UniversalScheduler::buildOptionsRow()
{
    auto *rowWidget = new QWidget;
    auto *row = new QHBoxLayout(rowWidget);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(20);

    auto *calendarGroup = new QHBoxLayout;
    calendarGroup->setSpacing(8);
    m_createEvent = new QCheckBox(L::Scheduler::createCalendarEvent(), rowWidget);
    m_createEvent->setObjectName(QStringLiteral("schedulerCreateEvent"));
    m_createEvent->setIcon(SymbolIcon::icon(QStringLiteral("calendar.badge.plus")));
    setCaptionFont(m_createEvent);
    connect(m_createEvent, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        m_state.createCalendarEvent = on;
        refresh();
    });
    calendarGroup->addWidget(m_createEvent);
    m_calendar = new QComboBox(rowWidget);
    m_calendar->setObjectName(QStringLiteral("schedulerCalendar"));
    m_calendar->setAccessibleName(L::Common::calendar());
    m_calendar->setFixedWidth(150);
    connect(m_calendar, &QComboBox::activated, this, [this](int index) {
        m_state.selectedCalendar = m_calendar->itemData(index).toString();
        refresh();
    });
    calendarGroup->addWidget(m_calendar);
    row->addLayout(calendarGroup);
    auto *separator = verticalDivider(rowWidget);
    separator->setFixedHeight(20);
    row->addWidget(separator);

    m_repeatGroup = new QWidget(rowWidget);
    m_repeatGroup->setObjectName(QStringLiteral("schedulerRepeatGroup"));
    auto *repeat = new QHBoxLayout(m_repeatGroup);
    repeat->setContentsMargins(0, 0, 0, 0);
    repeat->setSpacing(8);
    m_repeatEnabled = new QCheckBox(m_repeatGroup);
    m_repeatEnabled->setObjectName(QStringLiteral("schedulerRepeatEnabled"));
    m_repeatEnabled->setAccessibleName(L::Capture::repeat());
    m_repeatEnabled->setIcon(SymbolIcon::icon(QStringLiteral("arrow.triangle.2.circlepath")));
    repeat->addWidget(m_repeatEnabled);
    repeat->addWidget(caption(L::Scheduler::every(), QColor(), m_repeatGroup));
    m_repeatInterval = new QSpinBox(m_repeatGroup);
    m_repeatInterval->setObjectName(QStringLiteral("schedulerRepeatInterval"));
    m_repeatInterval->setAccessibleName(L::Scheduler::every());
    m_repeatInterval->setRange(-9999, 9999);
    m_repeatInterval->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_repeatInterval->setFixedWidth(40);
    repeat->addWidget(m_repeatInterval);
    m_repeatFrequency = new QComboBox(m_repeatGroup);
    m_repeatFrequency->setObjectName(QStringLiteral("schedulerRepeatFrequency"));
    m_repeatFrequency->setAccessibleName(L::Capture::repeat());
    m_repeatFrequency->setFixedWidth(75);
    m_repeatFrequency->addItem(L::Scheduler::day(), int(RecurrenceFrequency::daily));
    m_repeatFrequency->addItem(L::Scheduler::week(), int(RecurrenceFrequency::weekly));
    m_repeatFrequency->addItem(L::Scheduler::month(), int(RecurrenceFrequency::monthly));
    repeat->addWidget(m_repeatFrequency);
    m_weekdayRow = new QWidget(m_repeatGroup);
    auto *days = new QHBoxLayout(m_weekdayRow);
    days->setContentsMargins(0, 0, 0, 0);
    days->setSpacing(2);
    const char *letters[] = {"S", "M", "T", "W", "T", "F", "S"};
    for (int i = 0; i < 7; ++i) {
        auto *day = new QToolButton(m_weekdayRow);
        day->setObjectName(QStringLiteral("schedulerWeekday-%1").arg(i));
        day->setText(QLatin1String(letters[i]));
        day->setAccessibleName(QLocale().dayName(i == 0 ? 7 : i));
        day->setFixedSize(18, 18);
        QFont f = day->font();
        f.setBold(true);
        f.setPixelSize(schedulerScaled(9));
        day->setFont(f);
        connect(day, &QToolButton::clicked, this, [this, i] {
            m_state.toggleWeekday(i);
            refresh();
        });
        m_weekdayButtons.append(day);
        days->addWidget(day);
    }
    repeat->addWidget(m_weekdayRow);
    connect(m_repeatEnabled, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        m_state.repeatEnabled = on;
        refresh();
    });
    connect(m_repeatInterval, &QSpinBox::valueChanged, this, [this](int value) {
        if (m_filling)
            return;
        m_state.repeatInterval = value;
        refresh();
    });
    connect(m_repeatFrequency, &QComboBox::activated, this, [this](int index) {
        m_state.repeatFrequency = RecurrenceFrequency(m_repeatFrequency->itemData(index).toInt());
        refresh();
    });
    m_repeatGroup->setGraphicsEffect(new QGraphicsOpacityEffect(m_repeatGroup));
    row->addWidget(m_repeatGroup);
    row->addStretch(1);
    return rowWidget;
}

QWidget *UniversalScheduler::buildFooter()
{
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 10, 16, 10);
    m_clearAll = new QPushButton(L::Scheduler::clearAll(), footer);
    m_clearAll->setObjectName(QStringLiteral("schedulerClearAll"));
    m_clearAll->setFlat(true);
    m_clearAll->setAutoDefault(false);
    m_clearAll->setStyleSheet(QStringLiteral("color: %1;").arg(NamedColor::red().name()));
    connect(m_clearAll, &QPushButton::clicked, this, &UniversalScheduler::clearAll);
    row->addWidget(m_clearAll);
    row->addStretch(1);
    m_preview = new QLabel(footer);
    m_preview->setObjectName(QStringLiteral("schedulerPreview"));
    m_preview->setTextFormat(Qt::RichText);
    setCaptionFont(m_preview);
    row->addWidget(m_preview);
    row->addStretch(1);
    auto *cancel = new QPushButton(L::Common::cancel(), footer);
    cancel->setObjectName(QStringLiteral("schedulerCancel"));
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    row->addWidget(cancel);
    m_apply = new QPushButton(L::Common::apply(), footer);
    m_apply->setObjectName(QStringLiteral("schedulerApply"));
    m_apply->setAutoDefault(false);
    tintButton(m_apply, NamedColor::green());
    connect(m_apply, &QPushButton::clicked, this, &UniversalScheduler::applyAndClose);
    row->addWidget(m_apply);
    return footer;
}

void UniversalScheduler::loadInBackground()
{
    QPointer<UniversalScheduler> self(this);
    const SchedulerState::Input input = m_state.input();
    const bool project = m_state.isProject();
    runInBackground([self, input, project] {
        QStringList titles;
        QStringList ids;
        bool calendarsOk = false;
        if (const auto reply = BridgeClient::query(QStringLiteral("calendar"), QStringLiteral("calendars"))) {
            const QJsonValue list = reply->value(QStringLiteral("data")).toObject().value(QStringLiteral("calendars"));
            if (list.isArray()) {
                calendarsOk = true;
                for (const QJsonValue &row : list.toArray()) {
                    const QJsonValue title = row.toObject().value(QStringLiteral("title"));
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
            self->m_calendarsLoaded = true;
            self->refresh();
            Q_EMIT self->calendarsLoaded();
        });

        if (project)
            SchedulerDebugLog::write(QStringLiteral("loadProjectTasks called - objectId: ") + input.objectId +
                                     QStringLiteral(", isProject: true"));
        const auto tasks = HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("tasks"));
        std::optional<QJsonObject> properties;
        std::optional<TaskDateAnalysis> analysis;
        if (tasks && tasks->isArray()) {
            const QJsonArray rows = tasks->toArray();
            for (const QJsonValue &row : rows) {
                if (row.toObject().value(QStringLiteral("task_id")).toString() == input.objectId) {
                    properties = row.toObject().value(QStringLiteral("properties")).toObject();
                    break;
                }
            }
            if (project) {
                SchedulerDebugLog::write(QStringLiteral("Total tasks: ") + QString::number(rows.size()));
                const QList<ProjectTaskInfo> own = TaskDateAnalysis::tasksOfProject(rows, input.objectId);
                SchedulerDebugLog::write(QStringLiteral("Filtered tasks for ") + input.objectId + QStringLiteral(": ") +
                                         QString::number(own.size()));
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
            self->m_state.isLoadingTasks = false;
            self->m_tasksLoaded = true;
            self->refresh();
            Q_EMIT self->tasksLoaded();
        });
    });
}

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

void UniversalScheduler::refresh()
{
    m_filling = true;
    const SchedulerState &s = m_state;
    if (m_statePicker) {
        m_statePicker->setCurrentIndex(m_statePicker->findData(s.selectedState));
        m_waitingRow->setVisible(s.selectedState == QLatin1String("WAITING"));
        m_stateWillChange->setVisible(s.selectedState != s.input().objectState);
    }
    if (m_summaryTotal) {
        m_summaryProgress->setVisible(s.isLoadingTasks);
        m_summaryTotal->setText(s.taskAnalysis ? QString::number(s.taskAnalysis->totalTasks) + QLatin1Char(' ') +
                                                     L::Scheduler::tasks()
                                               : QString());
        m_summaryAnalysis->setVisible(s.taskAnalysis.has_value());
        if (s.taskAnalysis) {
            const TaskDateAnalysis &a = *s.taskAnalysis;
            QStringList counters;
            if (a.nextCount > 0)
                counters.append(schedulerColorSpan(QStringLiteral("⚡ %1").arg(a.nextCount), NamedColor::green()));
            if (a.todoCount > 0)
                counters.append(schedulerColorSpan(QStringLiteral("○ %1").arg(a.todoCount), NamedColor::blue()));
            if (a.waitingCount > 0)
                counters.append(schedulerColorSpan(QStringLiteral("◷ %1").arg(a.waitingCount), NamedColor::orange()));
            m_summaryCounters->setText(counters.join(QStringLiteral("&nbsp;&nbsp;&nbsp;")));
            QStringList dates;
            if (a.earliestDefer)
                dates.append(schedulerColorSpan(QStringLiteral("→ "), NamedColor::blue()) +
                             (L::Scheduler::earliest() + QStringLiteral(": ") +
                              DateText::locale().toString(a.earliestDefer->toLocalTime().date(), QStringLiteral("d MMM")))
                                 .toHtmlEscaped());
            if (a.latestDue)
                dates.append(schedulerColorSpan(QStringLiteral("! "), NamedColor::orange()) +
                             (L::Scheduler::latestDue() + QStringLiteral(": ") +
                              DateText::locale().toString(a.latestDue->toLocalTime().date(), QStringLiteral("d MMM")))
                                 .toHtmlEscaped());
            m_summaryDates->setText(dates.isEmpty() ? L::Scheduler::noScheduledTasks().toHtmlEscaped()
                                                    : dates.join(QStringLiteral("&nbsp;&nbsp;")));
            m_useTaskDates->setVisible(a.earliestDefer || a.latestDue);
        }
    }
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
    const int clockSize = schedulerScaled(12);
    m_deferClock->setPixmap(SymbolIcon::pixmap(QStringLiteral("clock"),
                                               s.deferTimeEnabled ? NamedColor::blue() : NamedColor::secondary(),
                                               clockSize, devicePixelRatioF()));
    m_dueClock->setPixmap(SymbolIcon::pixmap(QStringLiteral("clock"),
                                             s.dueTimeEnabled ? NamedColor::orange() : NamedColor::secondary(),
                                             clockSize, devicePixelRatioF()));

    const QStringList warnings = s.alignmentWarnings();
    m_warnings->setVisible(!warnings.isEmpty());
    m_warningText->setText(warnings.join(QLatin1Char('\n')));

    m_createEvent->setChecked(s.createCalendarEvent);
    m_calendar->setVisible(s.createCalendarEvent);
    m_calendar->clear();
    m_calendar->addItem(L::Scheduler::selectCalendar(), QString());
    for (const QString &title : s.availableCalendars)
        m_calendar->addItem(title, title);
    m_calendar->setCurrentIndex(std::max(0, m_calendar->findData(s.selectedCalendar)));

    // The repeat controls wait for the task's repetition, so they never
    // start from a blank that Apply could mistake for "no repetition".
    m_repeatGroup->setEnabled(m_tasksLoaded);
    m_repeatEnabled->setChecked(s.repeatEnabled);
    m_repeatInterval->setValue(s.repeatInterval);
    m_repeatInterval->setEnabled(s.repeatEnabled);
    if (s.repeatFrequency == RecurrenceFrequency::yearly && m_repeatFrequency->findData(int(RecurrenceFrequency::yearly)) < 0)
        m_repeatFrequency->addItem(L::Scheduler::year(), int(RecurrenceFrequency::yearly));
    m_repeatFrequency->setCurrentIndex(m_repeatFrequency->findData(int(s.repeatFrequency)));
    m_repeatFrequency->setEnabled(s.repeatEnabled);
    m_weekdayRow->setVisible(s.repeatEnabled && s.repeatFrequency == RecurrenceFrequency::weekly);
    for (int i = 0; i < m_weekdayButtons.size(); ++i) {
        const bool on = s.repeatWeekdays.contains(i);
        m_weekdayButtons[i]->setStyleSheet(
            on ? QStringLiteral("background: %1; color: %2; border-radius: 3px;")
                     .arg(NamedColor::purple().name(), Contrast::textOn(NamedColor::purple()).name())
               : QStringLiteral("background: rgba(128,128,128,38); color: %1; border-radius: 3px;")
                     .arg(ThemeAwareView::themeFor(this).text().name()));
    }
    if (auto *fade = qobject_cast<QGraphicsOpacityEffect *>(m_repeatGroup->graphicsEffect()))
        fade->setOpacity(s.repeatEnabled ? 1.0 : 0.6);

    QStringList html;
    if (!s.isProject() && s.selectedState != s.input().objectState)
        html.append(schedulerColorSpan(s.selectedState, textColorOr(schedulerStateColor(s.selectedState), this)));
    if (s.deferEnabled)
        html.append(schedulerColorSpan(QStringLiteral("→ ") + SchedulerState::formatPreview(s.deferDate, s.deferTime, s.deferTimeEnabled),
                                       NamedColor::blue()));
    if (s.dueEnabled)
        html.append(schedulerColorSpan(QStringLiteral("⚑ ") + SchedulerState::formatPreview(s.dueDate, s.dueTime, s.dueTimeEnabled),
                                       NamedColor::orange()));
    if (s.createCalendarEvent && !s.selectedCalendar.isEmpty())
        html.append(schedulerColorSpan(QStringLiteral("▦ ") + s.selectedCalendar, NamedColor::green()));
    m_preview->setText(html.join(QStringLiteral("&nbsp;&nbsp;&nbsp;")));
    m_apply->setEnabled(!m_busy && s.canApply());
    m_clearAll->setEnabled(!m_busy);
    m_filling = false;
}

QString UniversalScheduler::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void UniversalScheduler::setError(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void UniversalScheduler::applyAndClose()
{
    if (m_busy || !m_state.canApply())
        return;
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
    runInBackground([self, params, event, input, project, deferEnabled, dueEnabled] {
        SchedulerDebugLog::applyStarted(input.objectId, input.objectTitle, project, deferEnabled, dueEnabled, params);
        const GTDChangeInfo info = project
            ? GTDChangeInfo{GTDChangeType::projectUpdated, std::nullopt, input.objectId, std::nullopt}
            : GTDChangeInfo{GTDChangeType::taskUpdated, input.objectId, std::nullopt, std::nullopt};
        const bool ok = GTDOps::shared().sendTaskRequest(QStringLiteral("update"), params, info);
        SchedulerDebugLog::applyFinished(ok ? std::optional<QJsonValue>(QJsonValue(true)) : std::nullopt);
        bool eventOk = true;
        QString bridgeError;
        if (ok && event) {
            const auto reply = BridgeClient::query(QStringLiteral("calendar"), QStringLiteral("create"), *event);
            eventOk = reply && reply->value(QStringLiteral("success")).toBool();
            if (!eventOk)
                bridgeError = reply ? reply->value(QStringLiteral("error")).toString() : L::TaskEditor::noAnswer();
        }
        runOnMain(self, [self, ok, eventOk, bridgeError] {
            if (!self)
                return;
            if (ok && !eventOk) {
                self->m_busy = false;
                self->setError(L::Scheduler::eventFailed(bridgeError.isEmpty() ? L::TaskEditor::noAnswer() : bridgeError));
                self->refresh();
                Q_EMIT self->finished(false);
                return;
            }
            self->finishWrite(ok, QString());
        });
    });
}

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
    runInBackground([self, params, input, project] {
        const GTDChangeInfo info = project
            ? GTDChangeInfo{GTDChangeType::projectUpdated, std::nullopt, input.objectId, std::nullopt}
            : GTDChangeInfo{GTDChangeType::taskUpdated, input.objectId, std::nullopt, std::nullopt};
        const bool ok = GTDOps::shared().sendTaskRequest(QStringLiteral("update"), params, info);
        runOnMain(self, [self, ok] {
            if (self)
                self->finishWrite(ok, QString());
        });
    });
}

void UniversalScheduler::finishWrite(bool ok, const QString &)
{
    m_busy = false;
    if (ok) {
        Q_EMIT finished(true);
        accept();
        return;
    }
    setError(L::Scheduler::applyFailed());
    refresh();
    Q_EMIT finished(false);
}

void UniversalScheduler::reject()
{
    if (m_busy)
        return;
    QDialog::reject();
}

#include "moc_UniversalScheduler.cpp"
