/*
 * Runs the dialog that captures a new task or project or edits an existing one. The values live in
 * m_data: the options fill it, readFields() copies the controls into it, and refresh() derives
 * from it and the mode flags what is shown and enabled. Writes go through runWrite(), which works
 * in the background and reports back on the main thread. A task can also open a series, in which
 * its outcome becomes a project that takes the tasks that follow. Areas, projects and delegates
 * are loaded once the sheet is shown, so the form must work without them.
 */
#include "capture/GTDCaptureSheet.h"

#include "base/L.h"
#include "capture/CaptureChoices.h"
#include "capture/CaptureStyle.h"
#include "capture/CaptureText.h"
#include "capture/GTDCaptureSections.h"
#include "capture/GTDCaptureWrites.h"
#include "capture/GTDStateChip.h"
#include "data/CachedHalvornClient.h"
#include "data/HalvornClient.h"
#include "data/HalvornWriteScope.h"
#include "kit/Contrast.h"
#include "kit/GTDStateStyle.h"
#include "kit/NamedColor.h"
#include "kit/SheetHeader.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/UserText.h"
#include "platform/Dispatch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

// The order matters. m_data has to be filled before the sections are built, because their controls
// take their starting values from it. refresh() comes last, since it touches the form as well as
// the captured list and the footer buttons.
GTDCaptureSheet::GTDCaptureSheet(Options options, QWidget *parent) : Sheet(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("GTDCaptureSheet"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(sizeFor(m_options.mode));
    startFromOptions();

    const Theme &theme = ThemeAwareView::themeFor(parent ? parent : this);
    QVBoxLayout *stack = Sheet::column(this);
    buildHeader(stack, theme);

    m_formWidget = new QWidget(this);
    QVBoxLayout *form = Sheet::addScrollingForm(stack, m_formWidget);
    buildSections(form, theme);
    form->addStretch(1);
    stack->addWidget(CaptureStyle::divider(this));

    auto *footer = new QVBoxLayout;
    footer->setContentsMargins(14, 10, 14, 10);
    footer->setSpacing(12);
    footer->addWidget(buildCapturedList(theme));
    footer->addLayout(buildButtons(theme));
    stack->addLayout(footer);
    refresh();
}

// Presets are applied after the item, so a preset area or project replaces the one the item
// brought.
void GTDCaptureSheet::startFromOptions()
{
    // The form starts from the item shown and the presets.
    if (const auto &initial = m_options.initialData) {
        m_data.title = initial->title;
        m_data.state = initial->state;
        m_data.outcome = initial->outcome;
        m_data.areaId = initial->areaId;
        m_data.projectId = initial->projectId;
        m_data.waitingFor = initial->waitingFor;
        m_data.scheduledDate = initial->scheduledDate;
        m_data.deadlineDate = initial->deadlineDate;
        m_data.tags = initial->tags;
        m_data.isFocus = initial->isFocus;
        // Kept, so saving an edited project writes its flag only when the
        // user changed it.
        m_data.isEvergreen = initial->isEvergreen;
        m_initialEvergreen = initial->isEvergreen;
        m_data.taskId = initial->taskId;
        m_data.file = initial->file;
        m_data.line = initial->line;
    }
    if (m_options.presetAreaId)
        m_data.areaId = *m_options.presetAreaId;
    if (m_options.presetProjectId)
        m_data.projectId = *m_options.presetProjectId;
    // An item that was handed in keeps its own state; a blank project form gets the one state its
    // chips offer.
    if (!m_options.initialData && m_options.itemType == CaptureItemType::project)
        m_data.state = QStringLiteral("PROJECT");
}

void GTDCaptureSheet::buildHeader(QVBoxLayout *stack, const Theme &theme)
{
    const bool project = m_options.itemType == CaptureItemType::project;
    const bool editing = isEditing();
    auto *header = new SheetHeader(
        CaptureStyle::symbol(editing ? QStringLiteral("pencil.circle.fill") : QStringLiteral("plus.circle.fill"),
                             editing ? theme.accent() : theme.gtdNext(), 18, this),
        editing ? (project ? L::Capture::editProject() : L::Capture::editTask())
                : (project ? L::Areas::newProject() : L::Capture::title()),
        this);
    QLabel *heading = header->titleLabel();
    heading->setObjectName(QStringLiteral("captureHeading"));
    setWindowTitle(heading->text());
    stack->addWidget(header);
}

// `setup` and `handlers` are locals: the pointers in them are needed during build(), while the
// connections keep their own copies of the handlers. m_form is assigned when build() returns, so
// no handler may run before that.
void GTDCaptureSheet::buildSections(QVBoxLayout *form, const Theme &theme)
{
    GTDCaptureSections::Setup setup;
    setup.itemType = m_options.itemType;
    setup.mode = m_options.mode;
    setup.data = &m_data;
    setup.host = this;
    setup.formWidget = m_formWidget;
    setup.theme = &theme;
    GTDCaptureSections::Handlers handlers;
    handlers.edited = [this] { refresh(); };
    handlers.stateChosen = [this](const QString &state) {
        m_data.state = state;
        refresh();
    };
    // A new area may not contain the chosen project, so onAreaChanged() checks it and rebuilds the
    // project menu.
    handlers.areaChosen = [this](const QString &areaId) {
        m_data.areaId = areaId;
        onAreaChanged();
    };
    // No refresh here: nothing the sheet shows or enables depends on the project, and the menu
    // already displays the choice.
    handlers.projectChosen = [this](const QString &projectId) { m_data.projectId = projectId; };
    handlers.nameNewProject = [this] {
        m_creatingProject = true;
        // Shows the naming row first, so that its text line is visible when it is given the focus.
        refresh();
        m_form.newProjectTitle->setFocus();
    };
    handlers.createProject = [this] { createProject(); };
    handlers.cancelNaming = [this] {
        m_creatingProject = false;
        m_form.newProjectTitle->clear();
        refresh();
    };
    m_form = GTDCaptureSections::build(setup, handlers, form);
}

// Builds an empty frame. refresh() supplies the header, the count and one row per captured task,
// and keeps the list hidden until a series has captured something.
QWidget *GTDCaptureSheet::buildCapturedList(const Theme &theme)
{
    m_capturedList = new QWidget(this);
    m_capturedList->setObjectName(QStringLiteral("capturedTasks"));
    m_capturedList->setAttribute(Qt::WA_StyledBackground);
    // The selector uses the object name set above, so the background applies to this box and not
    // to the labels inside it. The two names must stay the same.
    m_capturedList->setStyleSheet(QStringLiteral("#capturedTasks { background: %1; border-radius: 8px; }")
                                      .arg(CaptureStyle::rgba(NamedColor::secondary(), 0.075)));
    auto *list = new QVBoxLayout(m_capturedList);
    list->setContentsMargins(12, 12, 12, 12);
    list->setSpacing(8);
    auto *listHeader = new QHBoxLayout;
    listHeader->addWidget(CaptureStyle::symbol(QStringLiteral("folder.fill"), theme.gtdProject(), 12, m_capturedList));
    m_capturedHeader = new QLabel(m_capturedList);
    m_capturedHeader->setObjectName(QStringLiteral("capturedProject"));
    QFont semibold = TextStyle::caption();
    semibold.setWeight(QFont::DemiBold);
    m_capturedHeader->setFont(semibold);
    listHeader->addWidget(m_capturedHeader);
    listHeader->addStretch(1);
    m_capturedCount = CaptureStyle::caption(QString(), m_capturedList);
    m_capturedCount->setObjectName(QStringLiteral("capturedCount"));
    m_capturedCount->setFont(TextStyle::caption2());
    listHeader->addWidget(m_capturedCount);
    list->addLayout(listHeader);
    m_capturedRows = new QVBoxLayout;
    m_capturedRows->setSpacing(4);
    list->addLayout(m_capturedRows);
    return m_capturedList;
}

// Both buttons change their role with m_multiTask, so the click handlers look at the flag when
// pressed instead of being reconnected. Outside a series they start one or save; within one they
// add another task or finish. The texts are set in refresh().
QVBoxLayout *GTDCaptureSheet::buildButtons(const Theme &theme)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    auto *messages = new QHBoxLayout;
    column->addLayout(messages);
    auto *buttons = new QHBoxLayout;
    column->addLayout(buttons);
    m_validation = new QLabel(this);
    m_validation->setObjectName(QStringLiteral("validationMessage"));
    m_validation->setFont(TextStyle::caption());
    // Whole, on a second line where the footer is too narrow for one.
    m_validation->setWordWrap(true);
    m_validation->setStyleSheet(
        QStringLiteral("color: %1;").arg(Contrast::readable(theme.statusDueSoon(), theme.background()).name()));
    messages->addWidget(m_validation, 1);
    m_error = CaptureStyle::errorLine(QStringLiteral("captureError"), this);
    messages->addWidget(m_error, 1);
    buttons->addStretch(1);
    m_addMore = new QPushButton(this);
    m_addMore->setObjectName(QStringLiteral("secondaryButton"));
    m_primary = new QPushButton(this);
    m_primary->setObjectName(QStringLiteral("primaryButton"));
    // Neither button may be the dialog's default, or Return in a text line would submit the form.
    // Ctrl+Return does that instead, through the shortcut set in refresh().
    m_primary->setDefault(false);
    m_primary->setAutoDefault(false);
    m_addMore->setAutoDefault(false);
    connect(m_addMore, &QPushButton::clicked, this, [this] {
        if (m_multiTask)
            captureAndContinue();
        else
            startMultiTaskCapture();
    });
    connect(m_primary, &QPushButton::clicked, this, [this] {
        if (m_multiTask)
            finishMultiTaskCapture();
        else
            save();
    });
    QPushButton *cancel = makeCancel(QStringLiteral("cancelButton"), [this] { return m_busy; });
    Sheet::placeButtons(buttons, cancel, {m_addMore, m_primary});
    return column;
}

QSize GTDCaptureSheet::sizeFor(CaptureMode mode)
{
    switch (mode) {
    case CaptureMode::quickAdd: return {420, 320};
    case CaptureMode::standard: return {520, 560};
    case CaptureMode::full:
    case CaptureMode::edit: return {580, 680};
    }
    // Reached only by a value outside the enumerators; it gets the standard size.
    return {520, 560};
}

// An initial item without a task id is a prefilled new item: it is saved as new and gets the
// captions of a new one.
bool GTDCaptureSheet::isEditing() const
{
    return m_options.initialData && m_options.initialData->taskId.has_value();
}

void GTDCaptureSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They must not reload the lists or move the focus away from where the user is
    // typing.
    if (event->spontaneous())
        return;
    loadReferenceData();
    m_form.title->setFocus();
}

// Queries in the background, then updates lists and menus on the main thread. A list that did not
// arrive leaves the one held before. `then` runs after onAreaChanged(), which clears a project it
// does not find; createProject() relies on this to select its new project last.
void GTDCaptureSheet::loadReferenceData(std::function<void()> then)
{
    // The guarded pointer is needed because the sheet may be closed and deleted while the queries
    // run. The background part must not touch the sheet itself.
    runInBackground([guard = QPointer<GTDCaptureSheet>(this), then] {
        const auto areaRows = CachedHalvornClient::configAreas(false);
        const auto delegates = CaptureChoices::delegatesFromConfig(HalvornClient::query(QStringLiteral("config"), QStringLiteral("get")));
        const auto projects = CaptureChoices::projectsFrom(HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("projects")), true);
        runOnMain(guard, [guard, areaRows, delegates, projects, then] {
            if (!guard)
                return;
            GTDCaptureSheet *self = guard.data();
            if (areaRows) {
                QList<GTDAreaRef> areas;
                for (const QJsonValue &row : *areaRows)
                    areas.append(GTDAreaRef::fromJson(row.toObject()));
                self->m_areas = GTDAreaRef::sorted(areas);
            }
            if (delegates)
                self->m_delegates = *delegates;
            if (projects)
                self->m_projects = *projects;
            self->rebuildAreaMenu();
            // The preset or copied area narrows the projects as it is applied.
            self->onAreaChanged();
            QMenu *menu = self->m_form.delegateMenu->menu();
            menu->clear();
            for (const QString &name : self->m_delegates) {
                QAction *action = menu->addAction(UserText::forControl(name));
                // Sets the unmodified name; the menu shows a version prepared for display, which
                // may differ. The text change then refreshes the sheet.
                QObject::connect(action, &QAction::triggered, self, [self, name] { self->m_form.waitingFor->setText(name); });
            }
            if (then)
                then();
            self->refresh();
            Q_EMIT self->referenceDataLoaded();
        });
    });
}

void GTDCaptureSheet::rebuildAreaMenu()
{
    if (!m_form.areaMenu)
        return;
    m_form.areaMenu->clear();
    m_form.areaMenu->addItem(L::Nav::inbox(), QString());
    for (const GTDAreaRef &area : m_areas)
        m_form.areaMenu->addItem(area.label(), area.id);
    int index = m_form.areaMenu->findData(m_data.areaId);
    // An area that is not in the list is added under its bare id, so the menu does not show a
    // different area from the one that would be saved. With three areas loaded the menu has Inbox
    // plus three entries; the extra one makes five, and its index is 4.
    if (index < 0) {
        m_form.areaMenu->addItem(m_data.areaId, m_data.areaId);
        index = m_form.areaMenu->count() - 1;
    }
    m_form.areaMenu->setCurrentIndex(index);
}

// Lists the projects of the chosen area, or all of them when no area is set. The menu is rebuilt
// whole, so the selection has to be restored from m_data.
void GTDCaptureSheet::rebuildProjectMenu()
{
    if (!m_form.projectMenu)
        return;
    m_form.projectMenu->clear();
    m_form.projectMenu->addItem(L::Common::none(), QString());
    for (const GTDProjectRef &project : m_projects) {
        if (m_data.areaId.isEmpty() || project.areaId == m_data.areaId)
            m_form.projectMenu->addItem(project.title, project.id);
    }
    // findData() gives -1 for a project that is not listed; the lower bound of 0 then selects
    // "none".
    m_form.projectMenu->setCurrentIndex(std::max(0, m_form.projectMenu->findData(m_data.projectId)));
}

// Keeps the chosen project only if it is in the list and belongs to the area; with no area set,
// being in the list is enough. The project must be cleared before the menu is rebuilt, because the
// menu takes its selection from m_data.
void GTDCaptureSheet::onAreaChanged()
{
    bool kept = false;
    for (const GTDProjectRef &project : m_projects) {
        if (project.id == m_data.projectId && (m_data.areaId.isEmpty() || project.areaId == m_data.areaId))
            kept = true;
    }
    if (!kept)
        m_data.projectId.clear();
    rebuildProjectMenu();
    refresh();
}

// Copies the controls into m_data. Sections the form was built without have null controls, and
// their values stay as startFromOptions() left them. State, area and project are not read here,
// since their handlers store them at once.
void GTDCaptureSheet::readFields()
{
    m_data.title = m_form.title->text();
    if (m_form.outcome)
        m_data.outcome = m_form.outcome->text();
    if (m_form.description)
        m_data.description = m_form.description->toPlainText();
    m_data.waitingFor = m_form.waitingFor->text();
    if (m_form.tags) {
        QStringList tags;
        // Empty parts are dropped: "a,,b" gives the two tags a and b.
        for (const QString &part : m_form.tags->text().split(QLatin1Char(','))) {
            const QString tag = CaptureText::trimmedBlanks(part);
            if (!tag.isEmpty())
                tags.append(tag);
        }
        m_data.tags = tags;
    }
    if (m_form.focus)
        m_data.isFocus = m_form.focus->isChecked();
    if (m_form.evergreen)
        m_data.isEvergreen = m_form.evergreen->isChecked();
}

// Brings everything shown into line with m_data and the flags, reading the controls first. It is
// called after each text edit and each change of state, so it must not change a text line itself:
// textChanged would call it again.
void GTDCaptureSheet::refresh()
{
    readFields();
    for (GTDStateChip *chip : m_form.chips)
        chip->setSelected(chip->state() == m_data.state);
    m_form.waitingSection->setVisible(m_data.state == QLatin1String("WAITING"));
    m_form.delegateMenu->setVisible(!m_delegates.isEmpty());
    if (m_form.projectMenu) {
        m_form.projectMenu->setVisible(!m_creatingProject);
        m_form.newProjectButton->setVisible(!m_creatingProject);
        m_form.newProjectRow->setVisible(m_creatingProject);
        m_form.newProjectCreate->setEnabled(!m_form.newProjectTitle->text().isEmpty());
    }
    const auto message = m_data.validationMessage();
    m_validation->setText(message ? QStringLiteral("\u26A0 ") + *message : QString());
    // The hint gives way to an error, as both share one row. isHidden() asks whether the error was
    // hidden explicitly, so the answer also holds while the sheet itself is not on screen.
    m_validation->setVisible(message.has_value() && m_error->isHidden());

    const bool valid = m_data.isValid() && !m_busy;
    const bool project = m_options.itemType == CaptureItemType::project;
    if (isEditing()) {
        m_addMore->hide();
        m_primary->setText(L::Common::save());
        m_primary->setEnabled(valid);
    } else if (project) {
        m_addMore->hide();
        m_primary->setText(L::Capture::capture());
        m_primary->setEnabled(valid);
    } else if (!m_multiTask) {
        m_addMore->show();
        // A button reads "&" as a shortcut marker; the text means the sign.
        m_addMore->setText(L::Capture::captureAndAddMore().replace(QLatin1Char('&'), QStringLiteral("&&")));
        m_addMore->setToolTip(L::Capture::addMoreTooltip());
        // The outcome is required here because startMultiTaskCapture() makes it the name of the
        // new project.
        m_addMore->setEnabled(valid && !m_data.outcome.isEmpty());
        m_primary->setText(L::Capture::capture());
        m_primary->setEnabled(valid);
    } else {
        m_addMore->show();
        m_addMore->setText(L::Capture::addAnother());
        m_addMore->setToolTip(QString());
        m_addMore->setEnabled(valid);
        m_primary->setText(L::Common::done());
        // Done stays available with an invalid form, because finishMultiTaskCapture() then just
        // closes the sheet.
        m_primary->setEnabled(!m_busy);
    }
    // Ctrl+Return runs the button the situation names.
    const QKeySequence submit(Qt::CTRL | Qt::Key_Return);
    // Must follow the setText() calls: setting a button's text replaces its shortcut with the one
    // in the text, or with none.
    m_addMore->setShortcut(m_multiTask ? submit : QKeySequence());
    m_primary->setShortcut(m_multiTask ? QKeySequence() : submit);

    m_capturedList->setVisible(m_multiTask && !m_captured.isEmpty());
    m_capturedHeader->setText(m_autoProjectName.value_or(L::Common::project()));
    const qsizetype count = m_captured.size();
    m_capturedCount->setText(count == 1 ? L::Capture::oneTaskCaptured() : L::Capture::tasksCaptured(count));
    // Tasks are only ever appended, so the rows already present match the first entries. With two
    // rows and three captured tasks, one row is added, for entry 2.
    while (m_capturedRows->count() < count) {
        const auto &entry = m_captured.at(m_capturedRows->count());
        const Theme &theme = ThemeAwareView::themeFor(this);
        auto *row = new QWidget(m_capturedList);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(16, 0, 0, 0);
        layout->setSpacing(8);
        const GTDStateStyle style = GTDStateStyle::forState(entry.second);
        layout->addWidget(CaptureStyle::symbol(style.icon, style.color(theme), 11, row));
        layout->addWidget(CaptureStyle::caption(entry.first, row), 1);
        m_capturedRows->addWidget(row);
    }
}

// Relies on m_unanswered from the latest write, which runWrite() sets before it calls `done`. The
// refresh hides the validation hint beside the error.
void GTDCaptureSheet::showError(const QString &text)
{
    // Not answered is not refused: halvornd may still make the change.
    m_error->setText(m_unanswered ? L::ContextMenu::writeUnansweredMessage() : text);
    m_error->show();
    refresh();
}

// Runs `work` off the main thread and `done` back on it. `work` must use copies and leave the
// sheet alone; `done` may use `this`, as it is skipped when the sheet is gone. Form and buttons
// are disabled meanwhile, so what is being written cannot be changed or sent twice.
void GTDCaptureSheet::runWrite(std::function<bool()> work, std::function<void(bool)> done, QObject *action)
{
    m_busy = true;
    m_formWidget->setEnabled(false);
    m_error->hide();
    refresh();
    // The same write tried again after a time-out repeats its requests, which
    // halvornd answers with the first outcome: never a second task.
    QPointer<QObject> owner = action ? action : this;
    const QString key = HalvornWriteScope::keyOf(owner);
    runInBackground([guard = QPointer<GTDCaptureSheet>(this), owner, key, work = std::move(work),
                     done = std::move(done)] {
        bool ok = false;
        bool unanswered = false;
        {
            HalvornWriteScope scope(key);
            ok = work();
            // Has to be read while the scope still exists, so it is copied out before the block
            // ends.
            unanswered = scope.unanswered();
        }
        runOnMain(guard, [guard, owner, ok, unanswered, done] {
            if (!guard)
                return;
            if (ok && owner)
                HalvornWriteScope::actionSucceeded(owner);
            // This state is settled before `done` runs: showError() reads m_unanswered, and the
            // callbacks give the focus back to the title, which a disabled form would refuse.
            guard->m_unanswered = !ok && unanswered;
            guard->m_busy = false;
            guard->m_formWidget->setEnabled(true);
            guard->refresh();
            done(ok);
            Q_EMIT guard->operationFinished(ok);
        });
    });
}

void GTDCaptureSheet::finish()
{
    if (m_options.onSave)
        m_options.onSave();
    accept();
}

void GTDCaptureSheet::save()
{
    readFields();
    if (!m_data.isValid() || m_busy)
        return;
    GTDCaptureWrites::Item item;
    item.data = m_data;
    item.isProject = m_options.itemType == CaptureItemType::project;
    item.isEdit = isEditing();
    item.withTagsAndFocus = m_options.mode == CaptureMode::full || m_options.mode == CaptureMode::edit;
    // Compared with the value the sheet opened with, so switching the box on and off again counts
    // as unchanged.
    item.evergreenChanged = m_data.isEvergreen != m_initialEvergreen;
    const QString failure =
        item.isProject && !item.isEdit ? L::Capture::projectNotCreated() : L::Capture::taskNotCreated();
    runWrite([item] { return GTDCaptureWrites::save(item); },
             [this, failure](bool ok) { ok ? finish() : showError(failure); });
}

// Creates the project named by the outcome and its first task in one write. The two can end
// differently, so the result travels in a shared object that `work` fills and the callback reads.
void GTDCaptureSheet::startMultiTaskCapture()
{
    readFields();
    if (!m_data.isValid() || m_data.outcome.isEmpty() || m_busy)
        return;
    const GTDItemData data = m_data;
    auto start = std::make_shared<GTDCaptureWrites::MultiTaskStart>();
    runWrite(
        [data, start] {
            *start = GTDCaptureWrites::startMultiTask(data);
            return start->taskCreated;
        },
        [this, data, start](bool) {
            if (!start->projectId) {
                showError(L::Capture::projectNotCreated());
                return;
            }
            m_autoProjectId = start->projectId;
            m_autoProjectName = data.outcome;
            m_multiTask = true;
            // The outcome now names the project; left in place, it would also be carried into the
            // next task.
            m_form.outcome->clear();
            if (start->taskCreated) {
                m_captured.append({data.title, data.state});
                m_form.title->clear();
            } else {
                showError(L::Capture::taskNotCreated());
            }
            refresh();
            m_form.title->setFocus();
        });
}

// Adds the task to the project of the series and empties the title for the next one. State and
// other fields stay as they are. On failure the title is kept too, so the same task can be sent
// again.
void GTDCaptureSheet::captureAndContinue()
{
    readFields();
    if (!m_data.isValid() || !m_autoProjectId || m_busy)
        return;
    const GTDItemData data = m_data;
    const QString projectId = *m_autoProjectId;
    runWrite([data, projectId] { return GTDCaptureWrites::addTask(data, projectId); },
             [this, data](bool ok) {
                 if (!ok) {
                     showError(L::Capture::taskNotCreated());
                     return;
                 }
                 // Uses the copy taken at the click, the values that were actually written.
                 m_captured.append({data.title, data.state});
                 m_form.title->clear();
                 refresh();
                 m_form.title->setFocus();
             });
}

// A valid form is written as the last task before the sheet closes, and a failed write keeps it
// open. A form that is not valid is dropped without a message, since the earlier tasks are already
// stored.
void GTDCaptureSheet::finishMultiTaskCapture()
{
    readFields();
    if (m_busy)
        return;
    if (!m_data.isValid() || !m_autoProjectId) {
        finish();
        return;
    }
    const GTDItemData data = m_data;
    const QString projectId = *m_autoProjectId;
    runWrite([data, projectId] { return GTDCaptureWrites::addTask(data, projectId); },
             [this](bool ok) { ok ? finish() : showError(L::Capture::taskNotCreated()); });
}

// Creates a project in the currently chosen area without saving the item. The id is passed from
// `work` to the callback in a shared object; it is present whenever `ok` is true, which makes the
// double dereference valid.
void GTDCaptureSheet::createProject()
{
    const QString title = m_form.newProjectTitle->text();
    if (title.isEmpty() || m_busy)
        return;
    const QString area = m_data.areaId;
    auto newId = std::make_shared<std::optional<QString>>();
    runWrite(
        [title, area, newId] {
            *newId = GTDCaptureWrites::createProject(title, area);
            return newId->has_value();
        },
        [this, newId](bool ok) {
            if (!ok) {
                showError(L::Capture::projectNotCreated());
                return;
            }
            m_form.newProjectTitle->clear();
            // Set after the text is cleared, so the naming row gives way to the menu at the next
            // refresh, normally the one that ends the reload.
            m_creatingProject = false;
            const QString id = **newId;
            loadReferenceData([this, id] {
                m_data.projectId = id;
                rebuildProjectMenu();
            });
        },
        m_form.newProjectCreate);
}

// Escape and closing the window end up here too. They are ignored during a write, so its result
// still finds the sheet open.
void GTDCaptureSheet::reject()
{
    if (m_busy)
        return;
    QDialog::reject();
}

#include "moc_GTDCaptureSheet.cpp"
