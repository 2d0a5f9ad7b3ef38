/*
 * Builds a capture form from a context, keeps its values in one shared model and writes them
 * through halvornd. Field views edit the model, whose changed() signal leads to refresh(), which
 * updates the hint and the Create button. Showing the sheet loads the areas, projects and
 * delegates on a worker. save() copies the values, creates the item on a worker, sends an optional
 * update with the new id, and returns to the GUI thread to close the sheet or show an error.
 * m_busy spans that whole trip and blocks a second save or a close.
 */
#include "capture/ModularCaptureSheet.h"

#include "base/L.h"
#include "capture/CaptureChoices.h"
#include "capture/CaptureDescriptionField.h"
#include "capture/CaptureFocusToggles.h"
#include "capture/CaptureHorizonPicker.h"
#include "capture/CaptureLocationPicker.h"
#include "capture/CaptureOutcomeField.h"
#include "capture/CaptureScheduleFields.h"
#include "capture/CaptureStateSelector.h"
#include "capture/CaptureStyle.h"
#include "capture/CaptureText.h"
#include "capture/CaptureTitleField.h"
#include "capture/CaptureWaitingForField.h"
#include "data/GTDOps.h"
#include "data/HalvornClient.h"
#include "data/HalvornWriteScope.h"
#include "kit/Contrast.h"
#include "kit/NamedColor.h"
#include "kit/Sheet.h"
#include "kit/SheetHeader.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "platform/Dispatch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

ModularCaptureSheet::ModularCaptureSheet(CaptureContext context, bool isProject, std::function<void()> onSave,
                                         QWidget *parent)
    : Sheet(parent), m_context(std::move(context)), m_isProject(isProject), m_onSave(std::move(onSave)),
      m_model(new ModularCaptureModel(this))
{
    setObjectName(QStringLiteral("ModularCaptureSheet"));
    // Window modality blocks the parent window while the sheet is open; Qt needs it set before the
    // dialog is shown.
    setWindowModality(Qt::WindowModal);
    setFixedSize(sizeFor(m_context));
    // The presets enter the model before buildFields() runs, so the field views are built on a
    // model that already holds them.
    if (m_context.presetAreaId)
        m_model->areaId = *m_context.presetAreaId;
    if (m_context.presetProjectId)
        m_model->projectId = *m_context.presetProjectId;

    QVBoxLayout *stack = Sheet::column(this);
    buildHeader(stack);
    // One widget is the parent of all the fields, which lets save() disable and re-enable them in
    // a single call.
    m_form = new QWidget(this);
    QVBoxLayout *form = Sheet::addScrollingForm(stack, m_form);
    buildFields(form);
    form->addStretch(1);
    stack->addWidget(CaptureStyle::divider(this));
    buildFooter(stack, parent);
    // This comes after buildFooter() because refresh() uses the hint, the error line and the
    // Create button. The direct call then sets their first state, before any edit has been made.
    connect(m_model, &ModularCaptureModel::changed, this, &ModularCaptureSheet::refresh);
    refresh();
}

void ModularCaptureSheet::buildHeader(QVBoxLayout *stack)
{
    auto *header = new SheetHeader(
        CaptureStyle::symbol(m_isProject ? QStringLiteral("folder.badge.plus") : QStringLiteral("plus.circle.fill"),
                             m_isProject ? NamedColor::pink() : NamedColor::green(), 18, this),
        m_isProject ? L::Areas::newProject() : L::Capture::title(), this);
    QLabel *heading = header->titleLabel();
    heading->setObjectName(QStringLiteral("captureHeading"));
    setWindowTitle(heading->text());
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAccessibleName(L::Common::cancel());
    close->setAutoRaise(true);
    close->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("xmark.circle.fill"), NamedColor::secondary(), 18)));
    connect(close, &QToolButton::clicked, this, [this] {
        if (!m_busy)
            reject();
    });
    header->addTrailing(close);
    stack->addWidget(header);
}

void ModularCaptureSheet::buildFields(QVBoxLayout *form)
{
    QWidget *outcomeField = nullptr;
    if (m_context.showOutcome) {
        auto *outcome = new CaptureOutcomeField(m_model, m_form);
        outcomeField = outcome->field();
        form->addWidget(outcome);
    }
    auto *title = new CaptureTitleField(m_model, m_context.titleLabel, m_context.titlePlaceholder, m_form);
    form->addWidget(title);
    // Focus goes to the outcome field when the context shows one, otherwise to the title. The
    // title is built in every case, so showEvent() has a field to focus.
    m_firstField = outcomeField ? outcomeField : title->field();
    if (m_context.showDescription)
        form->addWidget(new CaptureDescriptionField(m_model, m_form));
    form->addWidget(CaptureStyle::divider(m_form));
    form->addWidget(new CaptureStateSelector(m_model, m_isProject, m_form));
    if (m_context.showWaitingFor) {
        m_waiting = new CaptureWaitingForField(m_model, m_form);
        form->addWidget(m_waiting);
    }
    if (m_context.showSchedule) {
        form->addWidget(CaptureStyle::divider(m_form));
        form->addWidget(new CaptureScheduleFields(m_model, m_form));
    }
    if (m_context.showLocation) {
        form->addWidget(CaptureStyle::divider(m_form));
        m_location = new CaptureLocationPicker(m_model, m_form);
        form->addWidget(m_location);
    }
    if (m_context.showFocus || m_context.showEvergreen) {
        form->addWidget(CaptureStyle::divider(m_form));
        form->addWidget(new CaptureFocusToggles(m_model, m_context.showEvergreen, m_form));
    }
    if (m_isProject) {
        form->addWidget(CaptureStyle::divider(m_form));
        // This picker is not given the model, unlike the other fields. Its value is therefore
        // stored here, and touch() announces the edit to the rest of the form.
        auto *horizon = new CaptureHorizonPicker(m_form);
        connect(horizon, &CaptureHorizonPicker::horizonChanged, this, [this](std::optional<int> value) {
            m_model->horizon = value;
            m_model->touch();
        });
        form->addWidget(horizon);
    }
}

void ModularCaptureSheet::buildFooter(QVBoxLayout *stack, QWidget *parent)
{
    QHBoxLayout *footer = Sheet::addFooterRow(stack);
    m_validation = new QLabel(this);
    m_validation->setObjectName(QStringLiteral("validationMessage"));
    m_validation->setFont(TextStyle::caption());
    // Whole, on a second line where the footer is too narrow for one.
    m_validation->setWordWrap(true);
    // A hint of what is missing, not an error: in the warning colour, as the
    // other capture sheets show it.
    const Theme &theme = ThemeAwareView::themeFor(parent ? parent : this);
    m_validation->setStyleSheet(
        QStringLiteral("color: %1;").arg(Contrast::readable(theme.statusDueSoon(), theme.background()).name()));
    footer->addWidget(m_validation, 1);
    m_error = CaptureStyle::errorLine(QStringLiteral("captureError"), this);
    footer->addWidget(m_error, 1);
    footer->addStretch(0);
    QPushButton *cancel = makeCancel(QStringLiteral("cancelButton"), [this] { return m_busy; });
    m_create = new QPushButton(L::Common::create(), this);
    m_create->setObjectName(QStringLiteral("createButton"));
    m_create->setMinimumWidth(80);
    m_create->setDefault(true);
    // The placeholders are filled by number, not by their place in the string: %3, the text
    // colour, is the last argument although it appears second. %2 is the same orange at 0.35
    // opacity.
    m_create->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %3; border-radius: 6px; padding: 5px 14px; }"
                                           "QPushButton:disabled { background: %2; }")
                                .arg(NamedColor::orange().name(), CaptureStyle::rgba(NamedColor::orange(), 0.35),
                                     Contrast::textOn(NamedColor::orange()).name()));
    connect(m_create, &QPushButton::clicked, this, &ModularCaptureSheet::save);
    Sheet::placeButtons(footer, cancel, {m_create});
}

// Adds up a fixed height for each section that is switched on. Description and location alone give
// 280 + 80 + 100 = 460, at width 560. With every section on the sum is 740, which the cap lowers
// to 700; the form scrolls for the rest. A new section in buildFields() needs its share here too.
QSize ModularCaptureSheet::sizeFor(const CaptureContext &context)
{
    int height = 280;
    if (context.showOutcome)
        height += 80;
    if (context.showDescription)
        height += 80;
    if (context.showLocation)
        height += 100;
    if (context.showSchedule)
        height += 140;
    if (context.showFocus || context.showEvergreen)
        height += 60;
    return QSize(context.showLocation ? 560 : 500, std::min(height, 700));
}

void ModularCaptureSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Skipping them avoids a reload and keeps the focus where the user left it.
    if (event->spontaneous())
        return;
    loadReferenceData();
    m_firstField->setFocus();
}

// Runs both queries on a worker so that the GUI does not wait for halvornd. One config reply
// serves both the areas and the delegates. The sheet can be used meanwhile, and the choices arrive
// later.
void ModularCaptureSheet::loadReferenceData()
{
    runInBackground([guard = QPointer<ModularCaptureSheet>(this)] {
        const auto config = HalvornClient::query(QStringLiteral("config"), QStringLiteral("get"));
        const auto areas = CaptureChoices::areasFromConfig(config);
        const auto projects = CaptureChoices::projectsFrom(HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("projects")));
        const auto delegates = CaptureChoices::delegatesFromConfig(config);
        runOnMain(guard, [guard, areas, projects, delegates] {
            // The sheet may have been destroyed while the queries ran, so the guard is tested
            // before any member is touched.
            if (!guard)
                return;
            ModularCaptureSheet *self = guard.data();
            // The picker exists only when the context shows locations. Missing areas or projects
            // become empty lists, while missing delegates leave the waiting field as it was. The
            // signal below is emitted in either case.
            if (self->m_location)
                self->m_location->setChoices(areas.value_or(QList<GTDAreaRef>()), projects.value_or(QList<GTDProjectRef>()));
            if (self->m_waiting && delegates)
                self->m_waiting->setDelegates(*delegates);
            Q_EMIT self->referenceDataLoaded();
        });
    });
}

void ModularCaptureSheet::refresh()
{
    const auto message = m_model->validationMessage();
    m_validation->setText(message ? QStringLiteral("\u26A0 ") + *message : QString());
    // The hint gives way to the error line, so the two are not shown together. isHidden() tells
    // whether the label itself was hidden, whereas isVisible() would also be false while the sheet
    // is not yet on screen. Callers must therefore show or hide m_error before calling refresh().
    m_validation->setVisible(message.has_value() && m_error->isHidden());
    m_create->setEnabled(m_model->isValid() && !m_busy);
}

std::optional<QJsonObject> ModularCaptureSheet::followUpUpdate(const ModularCaptureModel &model, bool isProject,
                                                               const QString &id)
{
    QJsonObject props;
    if (model.isFocus)
        props.insert(QStringLiteral("FOCUS"), QStringLiteral("t"));
    if (model.isEvergreen)
        props.insert(QStringLiteral("EVERGREEN"), QStringLiteral("t"));
    // The test is for a value being present, not for a non-zero one: a horizon of 0 is sent as
    // "0". For a plain task the horizon is left out even if the model has one.
    if (isProject && model.horizon)
        props.insert(QStringLiteral("HORIZON"), QString::number(*model.horizon));
    if (!model.description.isEmpty())
        props.insert(QStringLiteral("DESCRIPTION"), model.description);
    QJsonObject params{{QStringLiteral("task_id"), id}};
    if (!props.isEmpty())
        params.insert(QStringLiteral("props"), props);
    // A time of day the user set is kept: the create request carries dates
    // only.
    const QString withTime = QStringLiteral("yyyy-MM-dd HH:mm");
    if (model.hasDeferDate && model.deferHasTime)
        params.insert(QStringLiteral("scheduled"), model.deferDate.toString(withTime));
    if (model.hasDueDate && model.dueHasTime)
        params.insert(QStringLiteral("deadline"), model.dueDate.toString(withTime));
    // task_id is always in params, so a size of 1 means nothing was added. A due date without a
    // time leaves it at 1 and gives no update; the same date with a time adds deadline, making 2,
    // and the update is sent.
    if (params.size() == 1)
        return std::nullopt;
    return params;
}

// Gathers every value on the GUI thread, locks the form, then leaves the requests to a worker. The
// check at the top also covers direct calls, which do not pass through the disabled Create button.
void ModularCaptureSheet::save()
{
    if (!m_model->isValid() || m_busy)
        return;
    // An empty model value falls back to the preset, and an empty preset counts as none. With ""
    // in the model and a preset of "a1" the result is "a1"; with "" in both it is nullopt, so no
    // empty id reaches createTask().
    auto pick = [](const QString &value, const std::optional<QString> &preset) -> std::optional<QString> {
        if (!value.isEmpty())
            return value;
        if (preset && !preset->isEmpty())
            return preset;
        return std::nullopt;
    };
    const std::optional<QString> area = pick(m_model->areaId, m_context.presetAreaId);
    const std::optional<QString> project = pick(m_model->projectId, m_context.presetProjectId);
    const QString state = m_isProject ? QStringLiteral("PROJECT") : m_model->state;
    const QString title = CaptureText::foldedTitle(m_model->title);
    const std::optional<QString> outcome = m_model->outcome.isEmpty() ? std::nullopt : std::optional<QString>(m_model->outcome);
    const std::optional<QDateTime> scheduled = m_model->hasDeferDate ? std::optional<QDateTime>(m_model->deferDate) : std::nullopt;
    const std::optional<QDateTime> deadline = m_model->hasDueDate ? std::optional<QDateTime>(m_model->dueDate) : std::nullopt;
    const std::optional<QString> waitingFor = m_model->state == QLatin1String("WAITING") && !m_model->waitingFor.isEmpty()
        ? std::optional<QString>(m_model->waitingFor)
        : std::nullopt;
    // A copy for the worker; the sheet's model stays on the GUI thread.
    auto snapshot = std::make_shared<ModularCaptureModel>();
    // These are the fields followUpUpdate() reads. If it starts to read another one, that field
    // must be copied here as well, or the worker will see its default value.
    snapshot->description = m_model->description;
    snapshot->isFocus = m_model->isFocus;
    snapshot->isEvergreen = m_model->isEvergreen;
    snapshot->horizon = m_model->horizon;
    snapshot->hasDeferDate = m_model->hasDeferDate;
    snapshot->deferHasTime = m_model->deferHasTime;
    snapshot->deferDate = m_model->deferDate;
    snapshot->hasDueDate = m_model->hasDueDate;
    snapshot->dueHasTime = m_model->dueHasTime;
    snapshot->dueDate = m_model->dueDate;
    const bool isProject = m_isProject;
    // Both m_busy and the hidden error line must be set before refresh(), which reads them to
    // disable Create and to decide whether the hint may show.
    m_busy = true;
    m_form->setEnabled(false);
    m_error->hide();
    refresh();
    // Create pressed again after a time-out repeats the requests, which
    // halvornd answers with their first outcome: never a second item.
    const QString key = HalvornWriteScope::keyOf(this);
    runInBackground([guard = QPointer<ModularCaptureSheet>(this), snapshot, title, state, area, project, outcome,
                     scheduled, deadline, waitingFor, isProject, key] {
        // The scope lives until the worker function ends, so it spans the create request and the
        // update after it. The key was taken earlier, on the GUI thread, because it is derived
        // from the widget.
        HalvornWriteScope scope(key);
        const auto id = GTDOps::shared().createTask(title, state, area, project, outcome, scheduled, deadline,
                                                    std::nullopt, waitingFor);
        // The update needs the new item's id, so it can only follow a create that returned one.
        // Nothing is sent when followUpUpdate() finds nothing to add.
        if (id) {
            if (const auto update = followUpUpdate(*snapshot, isProject, *id))
                HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("update"), *update);
        }
        // Both flags are worked out here on the worker, while the scope still exists, and travel
        // to the GUI thread as plain values.
        runOnMain(guard, [guard, created = id.has_value(), unanswered = !id && scope.unanswered()] {
            if (!guard)
                return;
            ModularCaptureSheet *self = guard.data();
            // The form is unlocked before the outcome is looked at, so a failed create leaves it
            // editable with its text intact. Listeners of saveFinished run while the sheet is
            // still open, before the error text is set.
            self->m_busy = false;
            self->m_form->setEnabled(true);
            Q_EMIT self->saveFinished(created);
            if (!created) {
                // Not answered is not refused: halvornd may still create it.
                if (unanswered)
                    self->m_error->setText(self->m_isProject ? L::Capture::projectUnanswered()
                                                             : L::Capture::taskUnanswered());
                else
                    self->m_error->setText(self->m_isProject ? L::Capture::projectNotCreated()
                                                             : L::Capture::taskNotCreated());
                self->m_error->show();
                // Called after the error is shown, so that the hint stays hidden and Create is
                // enabled again for another try.
                self->refresh();
                return;
            }
            HalvornWriteScope::actionSucceeded(self);
            // The callback may be empty, hence the test. It runs before accept(), so the host is
            // told while the sheet is still open.
            if (self->m_onSave)
                self->m_onSave();
            self->accept();
        });
    });
}

void ModularCaptureSheet::reject()
{
    // A running write cannot be called back from here. Staying open leaves the sheet in place to
    // report the result.
    if (m_busy)
        return;
    QDialog::reject();
}

#include "moc_ModularCaptureSheet.cpp"
