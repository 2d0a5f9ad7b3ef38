#include "clarify/UniversalTaskEditSheet.h"

#include "base/L.h"
#include "clarify/EditorWidgets.h"
#include "clarify/TaskEditorChoices.h"
#include "data/GTDOps.h"
#include "data/HalvornClient.h"
#include "kit/DesktopNotification.h"
#include "kit/GTDStateStyle.h"
#include "kit/NamedColor.h"
#include "kit/RepeatPickerView.h"
#include "kit/SymbolIcon.h"
#include "kit/ThemeAwareView.h"
#include "platform/Dispatch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLocale>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

using namespace EditorWidgets;

UniversalTaskEditSheet::UniversalTaskEditSheet(const QString &taskId, QWidget *parent)
    : QDialog(parent)
    , m_taskId(taskId)
{
    setObjectName(QStringLiteral("UniversalTaskEditSheet"));
    setWindowTitle(L::ContextMenu::editTask());
    setFixedSize(760, 580);

    m_stack = new QStackedWidget;
    auto *loading = new QLabel(L::Tasks::loading());
    loading->setObjectName(QStringLiteral("editorLoading"));
    loading->setAlignment(Qt::AlignCenter);
    auto *notFound = new QLabel(L::Error::taskNotFound());
    notFound->setObjectName(QStringLiteral("editorNotFound"));
    notFound->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(loading);
    m_stack->addWidget(notFound);
    m_stack->addWidget(buildForm());

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new ThemeAwareView(m_stack, nullptr, this));

    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (!m_saving)
            reject();
    });
    startLoading();
}

UniversalTaskEditSheet *UniversalTaskEditSheet::openFor(const QString &taskId, QWidget *parent,
                                                     std::function<void()> onSave)
{
    auto *sheet = new UniversalTaskEditSheet(taskId, parent ? parent->window() : nullptr);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (onSave)
        connect(sheet, &QDialog::accepted, sheet, [onSave] { onSave(); });
    sheet->QDialog::open();
    return sheet;
}

QString UniversalTaskEditSheet::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

void UniversalTaskEditSheet::startLoading()
{
    QPointer<UniversalTaskEditSheet> self(this);
    const QString taskId = m_taskId;
    runInBackground([self, taskId] {
        TaskEditorData data = TaskEditorData::load(taskId);
        runOnMain(self, [self, data] {
            if (self)
                self->applyLoaded(data);
        });
    });
}

void UniversalTaskEditSheet::applyLoaded(const TaskEditorData &data)
{
    m_data = data;
    m_loading = false;
    if (!m_data.task) {
        m_stack->setCurrentIndex(1);
        Q_EMIT loaded();
        return;
    }
    m_fields = TaskEditorFields::fromTask(*m_data.task, m_data.effort);
    m_loadedRepeat = RepeatSettings::fromProperties(m_data.task->properties);
    showFieldsInForm();
    m_stack->setCurrentIndex(2);
    m_title->setFocus();
    Q_EMIT loaded();
}

QWidget *UniversalTaskEditSheet::buildForm()
{
    auto *form = new QWidget;
    form->setObjectName(QStringLiteral("editorForm"));
    auto *layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(divider(form));
    auto *body = new QHBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(20);
    QWidget *left = buildLeftColumn();
    left->setFixedWidth(420);
    QWidget *right = buildRightColumn();
    right->setFixedWidth(260);
    body->addWidget(left, 0, Qt::AlignTop);
    body->addWidget(verticalDivider(form));
    body->addWidget(right, 0, Qt::AlignTop);
    body->addStretch(1);
    layout->addLayout(body, 1);
    layout->addWidget(divider(form));
    layout->addWidget(buildFooter());
    return form;
}

QWidget *UniversalTaskEditSheet::buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("editorHeader"));
    header->setAutoFillBackground(true);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(16, 10, 16, 10);
    m_stateIcon = new QLabel(header);
    m_stateIcon->setObjectName(QStringLiteral("editorStateIcon"));
    row->addWidget(m_stateIcon);
    auto *title = new QLabel(L::ContextMenu::editTask(), header);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    row->addWidget(title);
    row->addStretch(1);
    m_focus = chipButton(header);
    m_focus->setObjectName(QStringLiteral("editorFocus"));
    m_focus->setCheckable(true);
    connect(m_focus, &QToolButton::clicked, this, [this](bool on) {
        m_fields.isFocus = on;
        refresh();
    });
    row->addWidget(m_focus);
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("editorClose"));
    close->setAccessibleName(L::Common::cancel());
    close->setAutoRaise(true);
    close->setIcon(SymbolIcon::icon(QStringLiteral("xmark.circle.fill")));
    connect(close, &QToolButton::clicked, this, [this] {
        if (!m_saving)
            reject();
    });
    row->addWidget(close);
    return header;
}

QWidget *UniversalTaskEditSheet::buildLeftColumn()
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_title = new QLineEdit(column);
    m_title->setObjectName(QStringLiteral("editorTitle"));
    m_title->setPlaceholderText(L::Tasks::taskTitle());
    m_title->setAccessibleName(L::Tasks::title());
    QFont large = m_title->font();
    large.setPointSizeF(large.pointSizeF() * 1.25);
    large.setWeight(QFont::Medium);
    m_title->setFont(large);
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_fields.title = text;
        refresh();
    });
    layout->addLayout(section(L::Tasks::title(), m_title));

    m_description = new QPlainTextEdit(column);
    m_description->setObjectName(QStringLiteral("editorDescription"));
    m_description->setAccessibleName(L::Tasks::description());
    m_description->setFixedHeight(60);
    connect(m_description, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            m_fields.description = m_description->toPlainText();
    });
    layout->addLayout(section(L::Tasks::description(), m_description));

    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    for (const QString &state : TaskEditorChoices::states()) {
        QToolButton *chip = chipButton(column);
        chip->setObjectName(QStringLiteral("editorState-") + state);
        chip->setText(GTDStateStyle::localizedStateName(state));
        chip->setIcon(SymbolIcon::icon(TaskEditorChoices::stateIcon(state)));
        chip->setCheckable(true);
        chip->setProperty("state", state);
        connect(chip, &QToolButton::clicked, this, [this, state] {
            m_fields.state = state;
            refresh();
        });
        m_stateChips.append(chip);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    layout->addLayout(section(L::Tasks::filterState(), chips));

    m_nextWarning = caption(L::Validation::nextRequiresDate(), NamedColor::orange(), column);
    m_nextWarning->setObjectName(QStringLiteral("editorNextWarning"));
    layout->addWidget(m_nextWarning);

    m_waitingSection = new QWidget(column);
    m_waitingFor = new QLineEdit(m_waitingSection);
    m_waitingFor->setObjectName(QStringLiteral("editorWaitingFor"));
    m_waitingFor->setPlaceholderText(L::Capture::waitingForWhom());
    m_waitingFor->setAccessibleName(L::Common::waitingFor());
    m_waitingFor->setMaximumWidth(200);
    connect(m_waitingFor, &QLineEdit::textEdited, this, [this](const QString &text) { m_fields.waitingFor = text; });
    auto *waitingLayout = section(L::Common::waitingFor(), m_waitingFor);
    waitingLayout->setContentsMargins(0, 0, 0, 0);
    m_waitingSection->setLayout(waitingLayout);
    layout->addWidget(m_waitingSection);

    m_repeatHost = buildRepeatSection();
    layout->addWidget(m_repeatHost);
    layout->addStretch(1);
    return column;
}

QWidget *UniversalTaskEditSheet::buildRightColumn()
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    m_area = new QComboBox(column);
    m_area->setObjectName(QStringLiteral("editorArea"));
    m_area->setAccessibleName(L::Tasks::areaOfFocus());
    connect(m_area, &QComboBox::activated, this, &UniversalTaskEditSheet::areaChosen);
    layout->addLayout(section(L::Tasks::areaOfFocus(), m_area, QStringLiteral("tray.fill"), NamedColor::purple()));
    layout->addWidget(buildProjectSection());
    layout->addWidget(divider(column));
    layout->addWidget(buildDatesSection());
    m_calendarSection = buildCalendarSection();
    layout->addWidget(m_calendarSection);
    layout->addWidget(divider(column));
    layout->addWidget(buildTagsSection());
    layout->addStretch(1);
    return column;
}

QWidget *UniversalTaskEditSheet::buildProjectSection()
{
    m_projectSection = new QWidget;
    auto *box = new QVBoxLayout;
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    m_project = new QComboBox(m_projectSection);
    m_project->setObjectName(QStringLiteral("editorProject"));
    m_project->setAccessibleName(L::Tasks::project());
    connect(m_project, &QComboBox::activated, this,
            [this](int index) { m_fields.projectId = m_project->itemData(index).toString(); });
    box->addWidget(m_project);

    m_newProject = new QToolButton(m_projectSection);
    m_newProject->setObjectName(QStringLiteral("editorNewProject"));
    m_newProject->setAutoRaise(true);
    m_newProject->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_newProject->setIcon(SymbolIcon::icon(QStringLiteral("plus.circle.fill")));
    m_newProject->setText(L::Tasks::newProject());
    setCaptionFont(m_newProject);
    tint(m_newProject, NamedColor::blue());
    connect(m_newProject, &QToolButton::clicked, this, [this] {
        m_newProjectRow->show();
        m_newProject->hide();
        m_newProjectTitle->setFocus();
    });
    box->addWidget(m_newProject);

    m_newProjectRow = new QWidget(m_projectSection);
    auto *rowLayout = new QVBoxLayout(m_newProjectRow);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    m_newProjectTitle = new QLineEdit(m_newProjectRow);
    m_newProjectTitle->setObjectName(QStringLiteral("editorNewProjectTitle"));
    m_newProjectTitle->setPlaceholderText(L::Tasks::projectTitle());
    m_newProjectTitle->setAccessibleName(L::Tasks::projectTitle());
    m_newProjectTitle->installEventFilter(this);
    rowLayout->addWidget(m_newProjectTitle);
    auto *buttons = new QHBoxLayout;
    m_createProject = new QPushButton(L::Tasks::create(), m_newProjectRow);
    m_createProject->setObjectName(QStringLiteral("editorCreateProject"));
    m_createProject->setAutoDefault(false);
    setCaptionFont(m_createProject);
    auto *cancelProject = new QPushButton(L::Common::cancel(), m_newProjectRow);
    cancelProject->setObjectName(QStringLiteral("editorCancelProject"));
    cancelProject->setAutoDefault(false);
    setCaptionFont(cancelProject);
    buttons->addWidget(m_createProject);
    buttons->addWidget(cancelProject);
    buttons->addStretch(1);
    rowLayout->addLayout(buttons);
    connect(m_newProjectTitle, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(m_createProject, &QPushButton::clicked, this, &UniversalTaskEditSheet::createProjectAndSelect);
    connect(cancelProject, &QPushButton::clicked, this, [this] {
        m_newProjectTitle->clear();
        m_newProjectRow->hide();
        m_newProject->show();
    });
    m_newProjectRow->hide();
    box->addWidget(m_newProjectRow);

    auto *outer = section(L::Tasks::project(), box, QStringLiteral("folder.fill"), NamedColor::pink());
    outer->setContentsMargins(0, 0, 0, 0);
    m_projectSection->setLayout(outer);
    return m_projectSection;
}

QWidget *UniversalTaskEditSheet::buildDatesSection()
{
    auto *widget = new QWidget;
    auto *rows = new QVBoxLayout;
    rows->setSpacing(8);
    auto dateRow = [this, widget, rows](QCheckBox *&check, QDateEdit *&edit, const QString &name, const QString &text,
                                        const QString &symbol, const QColor &color) {
        auto *row = new QHBoxLayout;
        check = new QCheckBox(text, widget);
        check->setObjectName(QStringLiteral("editorHas") + name);
        check->setIcon(SymbolIcon::icon(symbol));
        tint(check, color, false);
        edit = new QDateEdit(widget);
        edit->setObjectName(QStringLiteral("editor") + name);
        edit->setAccessibleName(text);
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        row->addWidget(check);
        row->addStretch(1);
        row->addWidget(edit);
        rows->addLayout(row);
    };
    dateRow(m_hasScheduled, m_scheduled, QStringLiteral("Scheduled"), L::Projects::defer(), QStringLiteral("calendar"),
            NamedColor::blue());
    dateRow(m_hasDeadline, m_deadline, QStringLiteral("Deadline"), L::Projects::due(), QStringLiteral("exclamationmark.circle"),
            NamedColor::red());
    connect(m_hasScheduled, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        m_fields.hasScheduled = on;
        refresh();
    });
    connect(m_hasDeadline, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        m_fields.hasDeadline = on;
        refresh();
    });
    connect(m_scheduled, &QDateEdit::dateChanged, this, [this](const QDate &day) {
        if (!m_filling)
            m_fields.scheduled = day;
    });
    connect(m_deadline, &QDateEdit::dateChanged, this, [this](const QDate &day) {
        if (!m_filling)
            m_fields.deadline = day;
    });

    auto *effortRow = new QHBoxLayout;
    auto *effortLabel = new QLabel(L::Capture::effort(), widget);
    effortRow->addWidget(symbolLabel(QStringLiteral("clock"), NamedColor::purple(), widget));
    effortRow->addWidget(effortLabel);
    effortRow->addStretch(1);
    m_effort = new QToolButton(widget);
    m_effort->setObjectName(QStringLiteral("editorEffort"));
    m_effort->setAccessibleName(L::Capture::effort());
    m_effort->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_effort);
    auto addEffort = [this, menu](const QString &label, const std::optional<QString> &value) {
        QAction *action = menu->addAction(label);
        action->setObjectName(QStringLiteral("effort-") + value.value_or(QStringLiteral("none")));
        action->setCheckable(true);
        action->setData(value ? QVariant(*value) : QVariant());
        connect(action, &QAction::triggered, this, [this, value] {
            m_fields.effort = value;
            refresh();
        });
    };
    addEffort(L::Common::none(), std::nullopt);
    menu->addSeparator();
    for (const TaskEditorChoices::Effort &choice : TaskEditorChoices::efforts())
        addEffort(choice.label, choice.value);
    m_effort->setMenu(menu);
    effortRow->addWidget(m_effort);
    rows->addLayout(effortRow);

    auto *outer = section(L::Projects::dates(), rows);
    outer->setContentsMargins(0, 0, 0, 0);
    widget->setLayout(outer);
    return widget;
}

QWidget *UniversalTaskEditSheet::buildCalendarSection()
{
    auto *widget = new QWidget;
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(divider(widget));
    m_createEvent = new QCheckBox(L::Capture::createCalendarEvent(), widget);
    m_createEvent->setObjectName(QStringLiteral("editorCreateEvent"));
    m_createEvent->setIcon(SymbolIcon::icon(QStringLiteral("calendar.badge.plus")));
    connect(m_createEvent, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        m_fields.createCalendarEvent = on;
        refresh();
    });
    layout->addWidget(m_createEvent);

    m_eventRows = new QWidget(widget);
    auto *grid = new QGridLayout(m_eventRows);
    grid->setContentsMargins(0, 0, 0, 0);
    m_calendar = new QComboBox(m_eventRows);
    m_calendar->setObjectName(QStringLiteral("editorCalendar"));
    m_calendar->setAccessibleName(L::Common::calendar());
    connect(m_calendar, &QComboBox::activated, this,
            [this](int index) { m_fields.selectedCalendarId = m_calendar->itemData(index).toString(); });
    m_eventTime = new QTimeEdit(m_eventRows);
    m_eventTime->setObjectName(QStringLiteral("editorEventTime"));
    m_eventTime->setAccessibleName(L::Common::time());
    m_eventTime->setDisplayFormat(QStringLiteral("HH:mm"));
    connect(m_eventTime, &QTimeEdit::timeChanged, this, [this](const QTime &time) {
        if (!m_filling)
            m_fields.eventTime = time;
    });
    m_duration = new QComboBox(m_eventRows);
    m_duration->setObjectName(QStringLiteral("editorDuration"));
    m_duration->setAccessibleName(L::Capture::duration());
    for (const TaskEditorChoices::Duration &d : TaskEditorChoices::durations())
        m_duration->addItem(d.label, d.minutes);
    connect(m_duration, &QComboBox::activated, this,
            [this](int index) { m_fields.eventDuration = m_duration->itemData(index).toInt(); });
    grid->addWidget(caption(L::Common::calendar(), NamedColor::secondary(), m_eventRows), 0, 0);
    grid->addWidget(m_calendar, 0, 1, 1, 3);
    grid->addWidget(caption(L::Common::time(), NamedColor::secondary(), m_eventRows), 1, 0);
    grid->addWidget(m_eventTime, 1, 1);
    grid->addWidget(caption(L::Capture::duration(), NamedColor::secondary(), m_eventRows), 1, 2);
    grid->addWidget(m_duration, 1, 3);
    layout->addWidget(m_eventRows);
    return widget;
}

QWidget *UniversalTaskEditSheet::buildTagsSection()
{
    auto *widget = new QWidget;
    auto *box = new QVBoxLayout;
    box->setSpacing(6);
    m_tagChips = new QWidget(widget);
    m_tagGrid = new QGridLayout(m_tagChips);
    m_tagGrid->setContentsMargins(0, 0, 0, 0);
    m_tagGrid->setSpacing(4);
    m_tagGrid->setColumnStretch(3, 1);
    box->addWidget(m_tagChips);

    m_addTag = new QToolButton(widget);
    m_addTag->setObjectName(QStringLiteral("editorAddTag"));
    m_addTag->setAutoRaise(true);
    m_addTag->setPopupMode(QToolButton::InstantPopup);
    m_addTag->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_addTag->setIcon(SymbolIcon::icon(QStringLiteral("plus.circle.fill")));
    m_addTag->setText(L::Capture::addTag());
    setCaptionFont(m_addTag);
    tint(m_addTag, tealColor());
    auto *menu = new QMenu(m_addTag);
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
        menu->clear();
        bool any = false;
        for (const QString &tag : m_data.tags) {
            if (m_fields.selectedTags.contains(tag))
                continue;
            any = true;
            QAction *action = menu->addAction(tag);
            action->setObjectName(QStringLiteral("tag-") + tag);
            connect(action, &QAction::triggered, this, [this, tag] {
                if (!m_fields.selectedTags.contains(tag))
                    m_fields.selectedTags.append(tag);
                refreshTags();
            });
        }
        if (any)
            menu->addSeparator();
        menu->addAction(L::Capture::typeNewTagBelow())->setEnabled(false);
    });
    m_addTag->setMenu(menu);
    box->addWidget(m_addTag);

    auto *newRow = new QHBoxLayout;
    newRow->setSpacing(4);
    m_newTag = new QLineEdit(widget);
    m_newTag->setObjectName(QStringLiteral("editorNewTag"));
    m_newTag->setPlaceholderText(L::Capture::newTag());
    m_newTag->setAccessibleName(L::Capture::newTag());
    m_newTag->setMaximumWidth(120);
    m_newTag->installEventFilter(this);
    connect(m_newTag, &QLineEdit::textChanged, this, [this] { refresh(); });
    m_addTagButton = new QToolButton(widget);
    m_addTagButton->setObjectName(QStringLiteral("editorAddNewTag"));
    m_addTagButton->setAccessibleName(L::Capture::addTag());
    m_addTagButton->setAutoRaise(true);
    m_addTagButton->setIcon(SymbolIcon::icon(QStringLiteral("plus.circle.fill")));
    connect(m_addTagButton, &QToolButton::clicked, this, &UniversalTaskEditSheet::addNewTag);
    newRow->addWidget(m_newTag);
    newRow->addWidget(m_addTagButton);
    newRow->addStretch(1);
    box->addLayout(newRow);

    auto *outer = section(L::Capture::tags(), box, QStringLiteral("tag"), tealColor());
    outer->setContentsMargins(0, 0, 0, 0);
    widget->setLayout(outer);
    return widget;
}

QWidget *UniversalTaskEditSheet::buildFooter()
{
    auto *footer = new QWidget;
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 10, 16, 10);
    m_openInEditor = new QToolButton(footer);
    m_openInEditor->setObjectName(QStringLiteral("editorOpenInEditor"));
    m_openInEditor->setAutoRaise(true);
    m_openInEditor->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_openInEditor->setIcon(SymbolIcon::icon(QStringLiteral("doc.text.fill")));
    m_openInEditor->setText(L::ContextMenu::openInEditor());
    setCaptionFont(m_openInEditor);
    connect(m_openInEditor, &QToolButton::clicked, this, [this] {
        if (!m_data.task)
            return;
        GTDOps::shared().openInEditor(m_data.task->file, m_data.task->line);
        reject();
    });
    row->addWidget(m_openInEditor);
    m_error = caption(QString(), NamedColor::red(), footer);
    m_error->setObjectName(QStringLiteral("editorError"));
    m_error->setWordWrap(true);
    m_error->hide();
    row->addWidget(m_error, 1);
    row->addStretch(0);
    m_cancel = new QPushButton(L::Common::cancel(), footer);
    m_cancel->setObjectName(QStringLiteral("editorCancel"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(m_cancel);
    m_save = new QPushButton(L::Common::save(), footer);
    m_save->setObjectName(QStringLiteral("editorSave"));
    m_save->setMinimumWidth(80);
    m_save->setDefault(true);
    tintButton(m_save, NamedColor::orange());
    connect(m_save, &QPushButton::clicked, this, &UniversalTaskEditSheet::saveTask);
    row->addWidget(m_save);
    return footer;
}

void UniversalTaskEditSheet::showFieldsInForm()
{
    m_filling = true;
    m_title->setText(m_fields.title);
    m_description->setPlainText(m_fields.description);
    m_waitingFor->setText(m_fields.waitingFor);
    m_hasScheduled->setChecked(m_fields.hasScheduled);
    m_scheduled->setDate(m_fields.scheduled);
    m_hasDeadline->setChecked(m_fields.hasDeadline);
    m_deadline->setDate(m_fields.deadline);
    m_eventTime->setTime(m_fields.eventTime);
    m_duration->setCurrentIndex(m_duration->findData(m_fields.eventDuration));
    m_createEvent->setChecked(m_fields.createCalendarEvent);
    m_repeatPicker->setSettings(m_loadedRepeat);

    m_area->clear();
    m_area->addItem(L::Tasks::selectArea(), QString());
    for (const UniversalAreaOption &area : UniversalAreaOption::sorted(m_data.areas))
        m_area->addItem(area.icon + QLatin1Char(' ') + area.name, area.id);
    const int areaIndex = m_area->findData(m_fields.selectedAreaId);
    m_area->setCurrentIndex(areaIndex);

    m_calendar->clear();
    m_calendar->addItem(L::Capture::select(), QString());
    for (const CalendarInfo &calendar : m_data.calendars)
        m_calendar->addItem(calendar.title, calendar.id);
    m_calendar->setCurrentIndex(m_calendar->findData(m_fields.selectedCalendarId));
    m_filling = false;
    refreshProjects();
    refreshTags();
    refresh();
}

void UniversalTaskEditSheet::refreshProjects()
{
    m_project->clear();
    m_project->addItem(L::Tasks::noProjectAreaOnly(), QString());
    for (const UniversalProjectOption &p : TaskEditorChoices::projectsInArea(m_data.projects, m_fields.selectedAreaId))
        m_project->addItem(p.title, p.id);
    m_project->setCurrentIndex(m_project->findData(m_fields.projectId));
}

void UniversalTaskEditSheet::refreshTags()
{
    while (QLayoutItem *item = m_tagGrid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QStringList tags = m_fields.selectedTags;
    tags.sort();
    int index = 0;
    for (const QString &tag : tags) {
        auto *chip = new QToolButton(m_tagChips);
        chip->setObjectName(QStringLiteral("editorTagChip-") + tag);
        chip->setText(tag);
        chip->setAccessibleName(tag);
        chip->setIcon(SymbolIcon::icon(QStringLiteral("xmark.circle")));
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        chip->setLayoutDirection(Qt::RightToLeft);
        chip->setAutoRaise(true);
        setCaptionFont(chip);
        tint(chip, tealColor());
        connect(chip, &QToolButton::clicked, this, [this, tag] {
            m_fields.selectedTags.removeAll(tag);
            refreshTags();
        });
        m_tagGrid->addWidget(chip, index / 3, index % 3, Qt::AlignLeft);
        ++index;
    }
    m_tagChips->setVisible(!tags.isEmpty());
}

void UniversalTaskEditSheet::refresh()
{
    const TaskEditorFields &f = m_fields;
    m_stateIcon->setPixmap(SymbolIcon::pixmap(TaskEditorChoices::stateIcon(f.state),
                                              textColorOr(TaskEditorChoices::stateColor(f.state), this), 16,
                                              devicePixelRatioF()));
    m_focus->setChecked(f.isFocus);
    m_focus->setText(f.isFocus ? L::Tasks::focused() : L::Tasks::focus());
    m_focus->setIcon(SymbolIcon::icon(f.isFocus ? QStringLiteral("star.fill") : QStringLiteral("star")));
    tint(m_focus, f.isFocus ? NamedColor::yellow() : NamedColor::secondary());
    for (QToolButton *chip : m_stateChips) {
        const QString state = chip->property("state").toString();
        const bool selected = state == f.state;
        chip->setChecked(selected);
        const QColor color = selected ? TaskEditorChoices::stateColor(state) : NamedColor::secondary();
        chip->setIcon(QIcon(SymbolIcon::pixmap(TaskEditorChoices::stateIcon(state), color, 12, devicePixelRatioF())));
        tint(chip, color, selected);
    }
    m_nextWarning->setVisible(TaskEditorChoices::showsNextWarning(f.state, f.hasScheduled, f.hasDeadline));
    m_waitingSection->setVisible(f.state == QLatin1String("WAITING"));
    m_projectSection->setVisible(!f.selectedAreaId.isEmpty());
    m_newProjectTitle->setEnabled(!m_creatingProject);
    m_createProject->setEnabled(!m_newProjectTitle->text().isEmpty() && !m_creatingProject);
    m_scheduled->setVisible(f.hasScheduled);
    m_deadline->setVisible(f.hasDeadline);
    m_effort->setText(TaskEditorChoices::effortDisplayLabel(f.effort));
    tint(m_effort, f.effort ? NamedColor::purple() : NamedColor::secondary());
    for (QAction *action : m_effort->menu()->actions()) {
        if (action->isSeparator())
            continue;
        const std::optional<QString> value =
            action->data().isValid() ? std::optional<QString>(action->data().toString()) : std::nullopt;
        action->setChecked(value == f.effort);
    }
    m_calendarSection->setVisible(f.hasScheduled || f.hasDeadline);
    m_eventRows->setVisible(f.createCalendarEvent);
    m_addTagButton->setVisible(!m_newTag->text().isEmpty());
    m_openInEditor->setVisible(m_data.task && !m_data.task->file.isEmpty());
    m_cancel->setEnabled(!m_saving);
    m_save->setEnabled(!m_saving && TaskEditorChoices::canSave(f.title, f.state, f.hasScheduled, f.hasDeadline));
    m_save->setText(m_saving ? L::TaskEditor::saving() : L::Common::save());
}

void UniversalTaskEditSheet::areaChosen(int index)
{
    const QString areaId = m_area->itemData(index).toString();
    m_fields.selectedAreaId = areaId;
    m_fields.projectId = TaskEditorChoices::projectAfterAreaChange(m_data.projects, m_fields.projectId, areaId);
    refreshProjects();
    refresh();
}

void UniversalTaskEditSheet::createProjectAndSelect()
{
    const QString title = m_newProjectTitle->text();
    const QString areaId = m_fields.selectedAreaId;
    if (title.isEmpty() || areaId.isEmpty() || m_creatingProject)
        return;
    m_creatingProject = true;
    setError(QString());
    refresh();
    QPointer<UniversalTaskEditSheet> self(this);
    runInBackground([self, title, areaId] {
        const std::optional<QString> id = GTDOps::shared().createProject(title, areaId);
        std::optional<QList<UniversalProjectOption>> projects;
        if (id) {
            if (const auto data = HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("projects"));
                data && data->isArray())
                projects = TaskEditorData::projectsFrom(*data);
        }
        runOnMain(self, [self, id, projects] {
            if (!self)
                return;
            self->m_creatingProject = false;
            if (!id) {
                self->setError(L::TaskEditor::projectFailed());
                self->refresh();
                return;
            }
            self->m_fields.projectId = *id;
            if (projects)
                self->m_data.projects = *projects;
            self->m_newProjectTitle->clear();
            self->m_newProjectRow->hide();
            self->m_newProject->show();
            self->refreshProjects();
            self->refresh();
        });
    });
}

void UniversalTaskEditSheet::addNewTag()
{
    const QString tag = TaskEditorChoices::normalizedTag(m_newTag->text());
    if (tag.isEmpty())
        return;
    if (!m_fields.selectedTags.contains(tag))
        m_fields.selectedTags.append(tag);
    if (!m_data.tags.contains(tag)) {
        m_data.tags.append(tag);
        m_data.tags.sort();
    }
    m_newTag->clear();
    refreshTags();
    refresh();
}

QWidget *UniversalTaskEditSheet::buildRepeatSection()
{
    auto *widget = new QWidget;
    widget->setObjectName(QStringLiteral("editorRepeat"));
    m_repeatPicker = new RepeatPickerView(false, widget);
    m_repeatPicker->setObjectName(QStringLiteral("editorRepeatPicker"));
    connect(m_repeatPicker, &RepeatPickerView::settingsChanged, this, &UniversalTaskEditSheet::repeatEdited);
    // The picker's own "Repeat" check box heads the section.
    auto *outer = new QVBoxLayout(widget);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_repeatPicker);
    return widget;
}

void UniversalTaskEditSheet::repeatEdited(const RepeatSettings &settings)
{
    if (m_filling)
        return;
    m_fields.changedRecurrence = TaskEditorFields::recurrenceChange(m_loadedRepeat, settings);
    refresh();
}

bool UniversalTaskEditSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == m_newTag || watched == m_newProjectTitle)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_newTag)
                addNewTag();
            else if (m_createProject->isEnabled())
                createProjectAndSelect();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void UniversalTaskEditSheet::setError(const QString &text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void UniversalTaskEditSheet::saveTask()
{
    if (!m_data.task || m_saving || m_loading)
        return;
    if (!TaskEditorChoices::canSave(m_fields.title, m_fields.state, m_fields.hasScheduled, m_fields.hasDeadline))
        return;
    const QList<TaskEditorSave::Step> steps = TaskEditorSave::plan(*m_data.task, m_fields, m_data.calendars);
    m_saving = true;
    setError(QString());
    refresh();
    QPointer<UniversalTaskEditSheet> self(this);
    const QString taskId = m_taskId;
    runInBackground([self, taskId, steps] {
        const TaskEditorSave::Result result = TaskEditorSave::run(taskId, steps);
        runOnMain(self, [self, result, steps] {
            if (self)
                self->finishSave(result, steps);
        });
    });
}

void UniversalTaskEditSheet::finishSave(const TaskEditorSave::Result &result,
                                        const QList<TaskEditorSave::Step> &steps)
{
    m_saving = false;
    const QList<TaskEditorSave::Step> done = steps.mid(0, result.succeeded);
    m_data.task = TaskEditorSave::afterSteps(*m_data.task, m_fields, done);
    for (const TaskEditorSave::Step &step : done) {
        if (step.kind == TaskEditorSave::Step::Kind::update) {
            // The repetition now stands in the file as edited: a second
            // Save after a later step failed does not send it again.
            if (m_fields.changedRecurrence)
                m_loadedRepeat = RepeatSettings::fromProperties(*m_fields.changedRecurrence);
            m_fields.changedRecurrence.reset();
        }
        if (step.kind == TaskEditorSave::Step::Kind::calendarEvent) {
            m_fields.createCalendarEvent = false;
            DesktopNotification::post(L::Capture::calendarEventCreated(),
                                      L::Capture::addedToCalendar(step.params.value(QStringLiteral("title")).toString()));
        }
    }
    if (result.ok) {
        Q_EMIT saveFinished(true);
        accept();
        return;
    }
    if (result.failedStep == TaskEditorSave::Step::Kind::calendarEvent) {
        const QString reason = result.bridgeError.isEmpty() ? L::TaskEditor::noAnswer() : result.bridgeError;
        setError(L::TaskEditor::eventFailed(reason));
        // The task itself was saved: the toggle stays on so Save tries the
        // event again.
        m_fields.createCalendarEvent = true;
    } else {
        setError(L::TaskEditor::saveFailed());
    }
    refresh();
    Q_EMIT saveFinished(false);
}

#include "moc_UniversalTaskEditSheet.cpp"
