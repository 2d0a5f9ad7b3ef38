/*
 * Shows a modal editor for one task: it loads the task in the background, fills a form from it,
 * and writes the changes back in steps. m_data holds the task as last known on disk and m_fields
 * the user's edits, while refresh() derives the state of the widgets from both. Blocking calls run
 * through runInBackground, and their results return through runOnMain to a sheet that may have
 * been deleted meanwhile. A save goes from saveTask() to finishSave(), or to showConflict() when
 * the entry has changed on disk. m_saving, m_loading and m_creatingProject keep these operations
 * from overlapping.
 */
#include "clarify/UniversalTaskEditSheet.h"

#include "base/L.h"
#include "clarify/EditorWidgets.h"
#include "clarify/TaskEditorChoices.h"
#include "clarify/UniversalTaskEditForm.h"
#include "data/GTDOps.h"
#include "data/HalvornClient.h"
#include "data/HalvornWriteScope.h"
#include "kit/DesktopNotification.h"
#include "kit/GTDStateStyle.h"
#include "kit/NamedColor.h"
#include "kit/RepeatPickerView.h"
#include "kit/SymbolIcon.h"
#include "kit/ThemeAwareView.h"
#include "platform/Dispatch.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QJsonArray>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using namespace EditorWidgets;

UniversalTaskEditSheet::UniversalTaskEditSheet(const QString &taskId, QWidget *parent)
    : Sheet(parent)
    , m_taskId(taskId)
{
    setObjectName(QStringLiteral("UniversalTaskEditSheet"));
    setWindowTitle(L::ContextMenu::editTask());
    setFixedSize(760, 580);

    // The order in which pages are added fixes their indexes: 0 is loading, 1 is not found and 2
    // is the form. applyLoaded(), reload() and focusNextPrevChild() use these numbers directly, so
    // a new page belongs at the end.
    m_stack = new QStackedWidget;
    auto *loading = new QLabel(L::Tasks::loading());
    loading->setObjectName(QStringLiteral("editorLoading"));
    loading->setAlignment(Qt::AlignCenter);
    auto *notFound = new QLabel(L::Error::taskNotFound());
    notFound->setObjectName(QStringLiteral("editorNotFound"));
    notFound->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(loading);
    m_stack->addWidget(notFound);
    // The form is built before any data exists. Its fields stay empty behind the loading page
    // until showFieldsInForm() fills them.
    m_stack->addWidget(UniversalTaskEditForm::buildForm(this));

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new ThemeAwareView(m_stack, nullptr, this));

    // This shortcut handles Escape so that a running save can't be abandoned halfway: while
    // m_saving is set the key does nothing, otherwise the sheet closes as rejected and unsaved
    // edits are dropped.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        if (!m_saving)
            reject();
    });
    // Loading starts last, once the stack pages and the form's widgets that applyLoaded() needs
    // are in place.
    startLoading();
}

UniversalTaskEditSheet *UniversalTaskEditSheet::openFor(const QString &taskId, QWidget *parent,
                                                     std::function<void()> onSave)
{
    // The sheet belongs to the parent's top-level window rather than to the widget passed in, so
    // window modality covers the whole window.
    auto *sheet = new UniversalTaskEditSheet(taskId, parent ? parent->window() : nullptr);
    // The sheet deletes itself when closed, so the returned pointer is good only until then. A
    // caller that keeps it longer needs a QPointer.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    // The callback hangs on accepted, which finishSave() triggers after every step has succeeded;
    // cancelling or a failed save doesn't run it. An empty std::function is skipped because
    // calling one throws.
    if (onSave)
        connect(sheet, &QDialog::accepted, sheet, [onSave] { onSave(); });
    // open() returns at once instead of waiting for the dialog to close, so the caller gets the
    // sheet while it is still loading.
    sheet->QDialog::open();
    return sheet;
}

// This is the state the task had when loaded or last saved, not the one chosen in the form. The
// rules for the warning and for Save take both. It is empty while no task is loaded.
QString UniversalTaskEditSheet::loadedState() const
{
    return m_data.task ? m_data.task->state : QString();
}

QString UniversalTaskEditSheet::errorText() const
{
    // isHidden() reports whether the label itself was hidden, whereas isVisible() would also be
    // false whenever the sheet is not on screen. The text can therefore be read even before the
    // sheet is shown.
    return m_error->isHidden() ? QString() : m_error->text();
}

void UniversalTaskEditSheet::startLoading()
{
    // The worker gets a copy of the id and a guarded pointer, and never touches the sheet itself.
    // The pointer is tested only on the main thread, where widgets are deleted, so it can't become
    // null between the test and the call.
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
    // Runs for the first load and again after reload(). In both cases the new data replaces what
    // was held, including unsaved edits once m_fields is rebuilt below.
    m_data = data;
    m_loading = false;
    // Without a task the form is never filled, and m_data.task stays empty, which makes saveTask()
    // return early. loaded() is still emitted, so listeners learn that loading is over.
    if (!m_data.task) {
        m_stack->setCurrentIndex(1);
        Q_EMIT loaded();
        return;
    }
    m_fields = TaskEditorFields::fromTask(*m_data.task, m_data.effort);
    // The repetition is kept apart from m_fields as the baseline that repeatEdited() compares
    // against, so only a real change is recorded.
    m_loadedRepeat = RepeatSettings::fromProperties(m_data.task->properties);
    showFieldsInForm();
    m_stack->setCurrentIndex(2);
    // Opened by a click the sheet holds the keys without a text field
    // taking them, so keys meant for the list change nothing; Tab reaches
    // the title.
    const QVariant focusTitle = property("focusTitleOnLoad");
    if (!focusTitle.isValid() || focusTitle.toBool())
        m_title->setFocus();
    else
        m_stack->currentWidget()->setFocus();
    Q_EMIT loaded();
}

bool UniversalTaskEditSheet::focusNextPrevChild(bool next)
{
    // This handles the one case where the form page itself holds the focus, as applyLoaded() may
    // leave it. The first Tab then goes to the title; backward moves and all other positions keep
    // the usual order.
    if (next && m_title && focusWidget() == m_stack->currentWidget() && m_stack->currentIndex() == 2) {
        m_title->setFocus(Qt::TabFocusReason);
        // The cursor at the title's end, as a key typed next adds to it
        // rather than replacing the whole title.
        m_title->deselect();
        m_title->end(false);
        return true;
    }
    return Sheet::focusNextPrevChild(next);
}

void UniversalTaskEditSheet::showFieldsInForm()
{
    // While this is set, repeatEdited() ignores the signals that filling the picker may cause, so
    // showing a loaded repetition isn't recorded as an edit.
    m_filling = true;
    m_title->setText(m_fields.title);
    m_description->setPlainText(m_fields.description);
    m_waitingFor->setText(m_fields.waitingFor);
    m_hasScheduled->setChecked(m_fields.hasScheduled);
    m_scheduled->setDate(m_fields.scheduled);
    m_hasDeadline->setChecked(m_fields.hasDeadline);
    m_deadline->setDate(m_fields.deadline);
    m_eventTime->setTime(m_fields.eventTime);
    // findData() gives -1 for a length that is not in the list, which leaves the box without a
    // selection instead of showing a wrong one. The area, project and calendar boxes below behave
    // the same way.
    m_duration->setCurrentIndex(m_duration->findData(m_fields.eventDuration));
    m_createEvent->setChecked(m_fields.createCalendarEvent);
    m_repeatPicker->setSettings(m_loadedRepeat);
    const QJsonObject &properties = m_data.task->properties;
    // A repetition that the picker can't represent is shown as plain text in its place, so the
    // user can't replace it by accident with something simpler.
    const bool inFile = !RepeatSettings::canHold(properties);
    m_repeatPicker->setVisible(!inFile);
    m_repeatInFile->setVisible(inFile);
    if (inFile) {
        bool ok = false;
        // A missing, unreadable or non-positive interval counts as one hour: "6" gives 6, while
        // "", "abc" and "0" all give 1. The number is used only when RECUR is "hourly" in any
        // letter case; other rules get a general text.
        const qint64 hours = properties.value(QStringLiteral("RECUR_INTERVAL")).toString().toLongLong(&ok);
        m_repeatInFile->setText(properties.value(QStringLiteral("RECUR")).toString().compare(QLatin1String("hourly"),
                                                                                          Qt::CaseInsensitive) == 0
                                    ? L::Repeat::everyHoursInFile(ok && hours > 0 ? hours : 1)
                                    : L::Repeat::setInFile());
    }

    m_area->clear();
    // The first row carries an empty id and stands for no area. areaChosen() then stores that
    // empty id, and refresh() hides the project section.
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
    // The project list depends on the selected area and the chips on the selected tags, so both
    // are rebuilt from m_fields before refresh() sets visibility.
    refreshProjects();
    refreshTags();
    refresh();
}

void UniversalTaskEditSheet::refreshProjects()
{
    // The list is rebuilt on every change of area, as it offers only projects of the selected one.
    // m_fields.projectId must be set beforehand, because the selection is looked up from it at the
    // end.
    m_project->clear();
    m_project->addItem(L::Tasks::noProjectAreaOnly(), QString());
    for (const UniversalProjectOption &p : TaskEditorChoices::projectsInArea(m_data.projects, m_fields.selectedAreaId))
        m_project->addItem(p.title, p.id);
    m_project->setCurrentIndex(m_project->findData(m_fields.projectId));
}

void UniversalTaskEditSheet::refreshTags()
{
    // takeAt() hands over the layout item, and deleting that item does not delete its widget, so
    // both are deleted here. Without this, old chips would remain as children of m_tagChips.
    while (QLayoutItem *item = m_tagGrid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    QStringList tags = m_fields.selectedTags;
    // The local copy is sorted for display only; m_fields.selectedTags keeps the order in which
    // tags were added.
    tags.sort();
    int index = 0;
    for (const QString &tag : tags) {
        auto *chip = new QToolButton(m_tagChips);
        chip->setObjectName(QStringLiteral("editorTagChip-") + tag);
        chip->setText(tag);
        chip->setAccessibleName(tag);
        chip->setIcon(SymbolIcon::icon(QStringLiteral("xmark.circle")));
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Right-to-left layout puts the cross after the tag's text instead of before it.
        chip->setLayoutDirection(Qt::RightToLeft);
        chip->setAutoRaise(true);
        setCaptionFont(chip);
        tint(chip, tealColor());
        connect(chip, &QToolButton::clicked, this, [this, tag] {
            m_fields.selectedTags.removeAll(tag);
            refreshTags();
        });
        // Chips fill rows of three: the fifth tag has index 4, so it goes to row 1, column 1,
        // counted from zero.
        m_tagGrid->addWidget(chip, index / 3, index % 3, Qt::AlignLeft);
        ++index;
    }
    m_tagChips->setVisible(!tags.isEmpty());
}

// Brings the widgets in line with m_fields, m_data and the busy flags. It keeps no state of its
// own, so it can be called after any change; a handler that changes one of these values must call
// it, or buttons and sections show the old state.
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
    // The loaded state is passed along with the chosen one, so the rule can tell a task that
    // already was in a state from one being moved into it.
    m_nextWarning->setVisible(TaskEditorChoices::showsNextWarning(f.state, f.hasScheduled, f.hasDeadline, loadedState()));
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
        // An action without data stands for no effort. It becomes an empty optional and so is
        // ticked exactly when f.effort is unset; separators are skipped before this, as they would
        // look the same.
        const std::optional<QString> value =
            action->data().isValid() ? std::optional<QString>(action->data().toString()) : std::nullopt;
        action->setChecked(value == f.effort);
    }
    m_calendarSection->setVisible(f.hasScheduled || f.hasDeadline);
    m_eventRows->setVisible(f.createCalendarEvent);
    m_addTagButton->setVisible(!m_newTag->text().isEmpty());
    m_openInEditor->setVisible(m_data.task && !m_data.task->file.isEmpty());
    m_cancel->setEnabled(!m_saving);
    // saveTask() applies the same canSave() test with the same arguments, so the two must be
    // changed together.
    m_save->setEnabled(!m_saving && TaskEditorChoices::canSave(f.title, f.state, f.hasScheduled, f.hasDeadline, loadedState()));
    m_save->setText(m_saving ? L::TaskEditor::saving() : L::Common::save());
}

void UniversalTaskEditSheet::areaChosen(int index)
{
    const QString areaId = m_area->itemData(index).toString();
    m_fields.selectedAreaId = areaId;
    // The new area decides whether the chosen project can stay. Both fields are settled before
    // refreshProjects(), which filters by the area and then selects the project.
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
    // Set before refresh(), which disables the title field and the Create button from it. Together
    // with the test above, this allows one creation at a time.
    m_creatingProject = true;
    setError(QString());
    refresh();
    QPointer<UniversalTaskEditSheet> self(this);
    // The new project's own action: pressing Create again after a time-out
    // repeats the request, which halvornd answers with the first project.
    const QString key = HalvornWriteScope::keyOf(m_newProjectTitle);
    runInBackground([self, title, areaId, key] {
        std::optional<QString> id;
        bool unanswered = false;
        {
            HalvornWriteScope scope(key);
            id = GTDOps::shared().createProject(title, areaId);
            // Asked while the scope still exists, straight after the request. It separates a
            // request that got no answer, which may still be carried out, from one that failed
            // outright.
            unanswered = !id && scope.unanswered();
        }
        // Stays empty if nothing was created or the list could not be read again. In the second
        // case the project exists and its id is still selected, but the list already held is kept.
        std::optional<QList<UniversalProjectOption>> projects;
        if (id) {
            if (const auto data = HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("projects"));
                data && data->isArray())
                projects = TaskEditorData::projectsFrom(*data);
        }
        runOnMain(self, [self, id, projects, unanswered] {
            if (!self)
                return;
            self->m_creatingProject = false;
            if (!id) {
                self->setError(unanswered ? L::Capture::projectUnanswered() : L::TaskEditor::projectFailed());
                self->refresh();
                return;
            }
            // Reached only with an id in hand, so a failed or unanswered attempt is not marked as
            // done and can be repeated under its key.
            HalvornWriteScope::actionSucceeded(self->m_newProjectTitle);
            self->m_fields.projectId = *id;
            // The new list has to be in place before refreshProjects(), which can select the new
            // project only if its id is among the rows.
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
    // Input that normalizes to nothing is left in the field. A tag that is already selected is not
    // added twice, but the field is cleared all the same.
    const QString tag = TaskEditorChoices::normalizedTag(m_newTag->text());
    if (tag.isEmpty())
        return;
    if (!m_fields.selectedTags.contains(tag))
        m_fields.selectedTags.append(tag);
    // A tag not known before joins the sheet's own list of tags, which is kept sorted.
    if (!m_data.tags.contains(tag)) {
        m_data.tags.append(tag);
        m_data.tags.sort();
    }
    m_newTag->clear();
    refreshTags();
    refresh();
}

void UniversalTaskEditSheet::repeatEdited(const RepeatSettings &settings)
{
    if (m_filling)
        return;
    // The change is always worked out against the loaded repetition, not the previous edit, so
    // successive edits don't pile up.
    m_fields.changedRecurrence = TaskEditorFields::recurrenceChange(m_loadedRepeat, settings);
    refresh();
}

bool UniversalTaskEditSheet::eventFilter(QObject *watched, QEvent *event)
{
    // Return in the new tag or new project field acts on that field alone. The event is consumed
    // even when Create is disabled, since the dialog would otherwise take Return as a press of its
    // default button and could save the task.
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
    // An empty text hides the label, which is how errorText() knows there is no error.
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

void UniversalTaskEditSheet::saveTask()
{
    // Nothing can be saved before a task is loaded, during another save, or while reload() is
    // fetching data that will replace the fields.
    if (!m_data.task || m_saving || m_loading)
        return;
    if (!TaskEditorChoices::canSave(m_fields.title, m_fields.state, m_fields.hasScheduled, m_fields.hasDeadline,
                                   loadedState()))
        return;
    // The steps are planned here on the main thread, and the worker gets copies of everything it
    // needs. Edits made during the save therefore don't alter what is being written.
    const QList<TaskEditorSave::Step> steps = TaskEditorSave::plan(*m_data.task, m_fields, m_data.calendars);
    m_saving = true;
    // Remembered before refresh() disables Save, because Qt moves the focus off a widget that
    // becomes disabled. Focus in another window is not recorded, so it isn't pulled back here.
    m_focusBeforeSave = isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : nullptr;
    setError(QString());
    m_reload->hide();
    refresh();
    QPointer<UniversalTaskEditSheet> self(this);
    const QString taskId = m_taskId;
    const UniversalTaskItem loaded = *m_data.task;
    const TaskEditorFields fields = m_fields;
    // Once told of a clash, a second Save writes the user's values over it.
    const bool checkDisk = !std::exchange(m_overwriteAllowed, false);
    // Save pressed again after a time-out repeats the same requests, which
    // halvornd answers with the first outcome: a completion is never made
    // twice.
    const QString key = HalvornWriteScope::keyOf(this);
    runInBackground([self, taskId, steps, loaded, fields, checkDisk, key] {
        HalvornWriteScope scope(key);
        if (checkDisk) {
            // The entry as it is now: another program may have changed it
            // since the sheet loaded it. A halvornd that did not answer this
            // read within its limit is not sent the update too (which would
            // keep the user waiting a second limit): nothing was written,
            // and the sheet says so now.
            bool answered = false;
            const auto onDisk = TaskEditorSave::reread(taskId, &answered);
            if (!answered) {
                runOnMain(self, [self, steps] {
                    if (self)
                        self->finishSave(TaskEditorSave::Result{}, steps);
                });
                return;
            }
            // An answer without an entry leaves nothing to compare, so the steps are run and their
            // own result decides the outcome.
            if (onDisk) {
                // Three versions are compared: the task as loaded, as it is on disk now, and as
                // edited. With any clash the worker returns before the first step, so nothing is
                // written.
                const QStringList clashes = TaskEditorSave::conflicts(loaded, *onDisk, fields);
                if (!clashes.isEmpty()) {
                    runOnMain(self, [self, clashes] {
                        if (self)
                            self->showConflict(clashes);
                    });
                    return;
                }
            }
        }
        TaskEditorSave::Result result = TaskEditorSave::run(taskId, steps);
        result.unanswered = !result.ok && scope.unanswered();
        runOnMain(self, [self, result, steps] {
            if (self)
                self->finishSave(result, steps);
        });
    });
}

QString UniversalTaskEditSheet::fieldNames(const QStringList &fields)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("title"), L::Common::title()},
        {QStringLiteral("description"), L::Projects::notes()},
        {QStringLiteral("state"), L::Common::state()},
        {QStringLiteral("focus"), L::Common::focus()},
        {QStringLiteral("tags"), L::Capture::tags()},
        {QStringLiteral("effort"), L::Capture::effort()},
        {QStringLiteral("waitingFor"), L::Common::waitingFor()},
        {QStringLiteral("scheduled"), L::Capture::scheduledField()},
        {QStringLiteral("deadline"), L::ActionMenu::deadline()},
        {QStringLiteral("project"), L::Common::project()},
        {QStringLiteral("area"), L::Common::area()},
        {QStringLiteral("repeat"), L::Capture::repeat()},
    };
    QStringList shown;
    // A field without a label is shown under its internal name, so a clash is never left out of
    // the message.
    for (const QString &field : fields)
        shown.append(names.value(field, field));
    return shown.join(QStringLiteral(", "));
}

void UniversalTaskEditSheet::showConflict(const QStringList &fields)
{
    m_saving = false;
    // Permits one overwrite: the next saveTask() uses it up and skips the check on disk. The
    // user's edits stay in the form, and reload() is offered as the other way out.
    m_overwriteAllowed = true;
    setError(L::format(QStringLiteral("common.changedElsewhere"), {fieldNames(fields)}));
    m_reload->show();
    // m_saving is already false here, so refresh() can enable Save again before giveFocusBack()
    // looks for an enabled target. finishSave() keeps the same order.
    refresh();
    giveFocusBack();
    Q_EMIT saveFinished(false);
}

void UniversalTaskEditSheet::giveFocusBack()
{
    // Left where disabling Save put them, the keys would sit on whatever
    // came next (the Focus toggle at the top), and Return or Space would
    // change it instead of trying again.
    QWidget *target = m_focusBeforeSave && m_focusBeforeSave->isEnabled() && m_focusBeforeSave->isVisible()
                          ? m_focusBeforeSave.data()
                          : m_save;
    // The remembered widget serves one save only, so a later failure can't send the focus to an
    // old place.
    m_focusBeforeSave = nullptr;
    if (target->isEnabled() && target->isVisible())
        target->setFocus(Qt::OtherFocusReason);
}

void UniversalTaskEditSheet::reload()
{
    if (m_saving)
        return;
    // Fresh data makes the permission to overwrite void, so the next save checks the disk again.
    // m_loading blocks saving until applyLoaded() has replaced the fields.
    m_overwriteAllowed = false;
    m_loading = true;
    setError(QString());
    m_reload->hide();
    m_stack->setCurrentIndex(0);
    startLoading();
}

void UniversalTaskEditSheet::finishSave(const TaskEditorSave::Result &result,
                                        const QList<TaskEditorSave::Step> &steps)
{
    m_saving = false;
    // Steps run in order, so the count of successes marks a prefix: with three steps and two
    // successes, the first two are done and the third failed.
    const QList<TaskEditorSave::Step> done = steps.mid(0, result.succeeded);
    // The baseline moves forward by the finished steps even when a later one failed. The next
    // saveTask() plans from this task, so it starts from what has already been written.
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
            // Cleared once the event exists, so that another Save does not plan a second one.
            m_fields.createCalendarEvent = false;
            DesktopNotification::post(L::Capture::calendarEventCreated(),
                                      L::Capture::addedToCalendar(step.params.value(QStringLiteral("title")).toString()));
        }
    }
    if (result.ok) {
        HalvornWriteScope::actionSucceeded(this);
        // Emitted before accept(), so listeners hear of the save while the sheet is still open and
        // before the callback given to openFor() runs.
        Q_EMIT saveFinished(true);
        accept();
        return;
    }
    // A failed calendar step gets its own message, because the other changes may already be
    // written. The reason from the bridge is shown only when an answer came; an unanswered request
    // gets a separate text.
    if (result.failedStep == TaskEditorSave::Step::Kind::calendarEvent) {
        const QString reason = result.bridgeError.isEmpty() ? L::TaskEditor::noAnswer() : result.bridgeError;
        // Not answered is not refused: halvorn-bridge may still make the
        // event, and Save again repeats its request id.
        setError(result.unanswered ? L::text(QStringLiteral("taskEditor.eventUnanswered"))
                                   : L::TaskEditor::eventFailed(reason));
        // The task itself was saved: the toggle stays on so Save tries the
        // event again.
        m_fields.createCalendarEvent = true;
    } else {
        // Not answered is not refused: halvornd may still carry the change out.
        setError(result.unanswered ? L::text(QStringLiteral("taskEditor.saveUnanswered")) : L::TaskEditor::saveFailed());
    }
    refresh();
    giveFocusBack();
    Q_EMIT saveFinished(false);
}

#include "moc_UniversalTaskEditSheet.cpp"
