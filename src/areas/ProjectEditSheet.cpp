/*
 * Loads one project off the main thread, shows it for editing and writes back what the user
 * changed. m_loaded is the baseline for every comparison: finishLoad() sets it, reload() empties
 * it, and a partly failed save moves it forward. Loading runs from load() to finishLoad(); saving
 * runs from requestSave() through save() to showConflict() or finishSave(). The requests run in
 * the background, and their results return through runOnMain() before any widget is touched.
 * m_loading and m_busy keep Save disabled in between.
 */
#include "areas/ProjectEditSheet.h"

#include "areas/AreaRequest.h"
#include "base/L.h"
#include "data/CachedHalvornClient.h"
#include "data/HalvornWriteScope.h"
#include "kit/ProjectForm.h"
#include "kit/TextStyle.h"
#include "platform/Dispatch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <utility>


ProjectEditSheet::ProjectEditSheet(const DashboardProject &project, QWidget *parent)
    : EditSheetFrame(L::text(QStringLiteral("areas.editProject")), QStringLiteral("projectEdit"), parent)
    , m_project(project)
{
    setObjectName(QStringLiteral("areaProjectEditSheet"));
    resize(520, 560);
    // Held in a member, so the question can be replaced by another function. exec() blocks until
    // it is answered, and closing the box in any way but the move button counts as no.
    confirmMove = [this](const QString &areaName) {
        QMessageBox box(QMessageBox::Warning, L::text(QStringLiteral("areas.moveProjectTitle")),
                        L::text(QStringLiteral("projects.moveProjectMessage")), QMessageBox::NoButton, this);
        QPushButton *move = box.addButton(L::format(QStringLiteral("projects.moveToArea"), {areaName}),
                                          QMessageBox::DestructiveRole);
        box.addButton(L::text(QStringLiteral("common.cancel")), QMessageBox::RejectRole);
        box.exec();
        return box.clickedButton() == move;
    };

    m_stack = new QStackedWidget(this);
    auto *busy = new QProgressBar(m_stack);
    // An empty range makes the bar show activity without a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    auto *busyPage = new QWidget(m_stack);
    auto *busyLayout = new QVBoxLayout(busyPage);
    busyLayout->addStretch(1);
    busyLayout->addWidget(busy);
    busyLayout->addStretch(1);
    // The order of the pages matters: reload() shows index 0, this one, and finishLoad() shows
    // index 1, the form.
    m_stack->addWidget(busyPage);

    QVBoxLayout *form = nullptr;
    QScrollArea *scroll = scrollingForm(m_stack, form);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QWidget *body = scroll->widget();
    m_form = new ProjectForm(ProjectForm::Part::notes | ProjectForm::Part::focus | ProjectForm::Part::evergreen
                                 | ProjectForm::Part::moveWarning,
                             body);
    form->addWidget(m_form);

    auto *file = new QLabel(L::text(QStringLiteral("projects.file")) + QLatin1Char(' ') + project.file, body);
    file->setObjectName(QStringLiteral("projectEditFile"));
    file->setFont(TextStyle::scaled(12));
    file->setForegroundRole(QPalette::PlaceholderText);
    file->setWordWrap(true);
    // With its width ignored, a long path cannot widen the sheet; the tooltip gives it in full.
    file->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    file->setToolTip(project.file);
    form->addWidget(file);
    form->addStretch(1);
    m_stack->addWidget(scroll);

    m_loadError = new QLabel(m_stack);
    m_loadError->setObjectName(QStringLiteral("projectEditLoadError"));
    m_loadError->setWordWrap(true);
    m_loadError->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_loadError);
    setBody(m_stack);

    // Of the fields only the title and the area decide whether Save is enabled and the move
    // warning shown, so the others need no connection.
    connect(m_form->titleField(), &QLineEdit::textChanged, this, &ProjectEditSheet::updateEnabled);
    connect(m_form->areaPicker(), &QComboBox::currentIndexChanged, this, &ProjectEditSheet::updateEnabled);

    // Nothing is loaded yet, so this disables Save until finishLoad() has run.
    updateEnabled();
    load();
}

// The user may close the sheet before the answer comes. The background part therefore works on a
// copy of the project, and `self` is looked into only on the main thread, where it is null once
// the sheet is gone.
void ProjectEditSheet::load()
{
    QPointer<ProjectEditSheet> self(this);
    const DashboardProject project = m_project;
    runInBackground([self, project] {
        // When the configuration gives no areas the list is empty, and the project is loaded all
        // the same.
        const QList<ProjectEditForm::AreaChoice> areas =
            ProjectEditForm::areaChoices(CachedHalvornClient::configAreas(false).value_or(QJsonArray()));
        // Read past the cache: the sheet must start from the file as it is.
        const auto reply = AreaRequest::send(QStringLiteral("gtd"), QStringLiteral("tasks"));
        std::optional<ProjectEditForm> form;
        QString error;
        // Exactly one result leaves here: an error for a failed request, another for a project
        // missing from the list, or the form with an empty error. The second condition also
        // assigns `form`.
        if (!reply.ok)
            error = L::format(QStringLiteral("areas.projectLoadFailed"), {reply.error});
        else if (!(form = ProjectEditForm::load(project, reply.data.toArray())))
            error = L::text(QStringLiteral("areas.projectNotFound"));
        runOnMain(self, [self, form, areas, error] {
            if (self)
                self->finishLoad(form, areas, error);
        });
    });
}

void ProjectEditSheet::finishLoad(const std::optional<ProjectEditForm> &form,
                                  const QList<ProjectEditForm::AreaChoice> &areas, const QString &error)
{
    m_loading = false;
    // Set on failure too: an empty m_loaded is what keeps Save disabled behind the error page.
    m_loaded = form;
    if (!form) {
        m_loadError->setText(error);
        m_stack->setCurrentWidget(m_loadError);
        updateEnabled();
        Q_EMIT loadedChanged();
        return;
    }
    QList<ProjectForm::AreaChoice> choices;
    for (const auto &choice : areas)
        choices.append({choice.id, choice.name, choice.icon});
    {
        // Filling the picker changes its index, and updateEnabled() would then compare a passing
        // choice with the loaded area and show the move warning. The area is also settled before
        // the title below, whose textChanged runs the same check.
        const QSignalBlocker block(m_form->areaPicker());
        m_form->setAreas(choices);
        m_form->selectArea(form->areaId);
    }
    m_form->titleField()->setText(form->title);
    m_form->outcomeField()->setPlainText(form->outcome);
    m_form->notesField()->setPlainText(form->description);
    m_form->focusToggle()->setChecked(form->isFocus);
    m_form->evergreenToggle()->setChecked(form->isEvergreen);
    m_stack->setCurrentIndex(1);
    updateEnabled();
    Q_EMIT loadedChanged();
}

// Starts from the loaded values, so evergreenStored, which has no control, is carried over.
ProjectEditForm ProjectEditSheet::edited() const
{
    ProjectEditForm form = m_loaded.value_or(ProjectEditForm());
    form.title = m_form->titleField()->text();
    form.outcome = m_form->outcomeField()->toPlainText();
    form.description = m_form->notesField()->toPlainText();
    // With nothing selected this is an empty text, which movesArea() takes as no move.
    form.areaId = m_form->areaPicker()->currentData().toString();
    form.isFocus = m_form->focusToggle()->isChecked();
    form.isEvergreen = m_form->evergreenToggle()->isChecked();
    return form;
}

void ProjectEditSheet::updateEnabled()
{
    m_save->setEnabled(!m_loading && !m_busy && m_loaded && !m_form->titleField()->text().isEmpty());
    // The test of m_loaded comes first, as there is nothing to dereference before loading or after
    // a failure.
    m_form->setMoveWarningShown(m_loaded && ProjectEditForm::movesArea(*m_loaded, edited()));
}

// The button's state stands for all the conditions in updateEnabled(), m_loaded among them, which
// is why it can be dereferenced below. Any code that changes one of those conditions must call
// updateEnabled() afterwards.
void ProjectEditSheet::requestSave()
{
    if (!m_save->isEnabled())
        return;
    if (ProjectEditForm::movesArea(*m_loaded, edited())) {
        // Without a function to ask, the move counts as refused.
        if (!confirmMove || !confirmMove(m_form->chosenAreaName()))
            return;
    }
    save();
}

void ProjectEditSheet::save()
{
    // Checked again because the question about the move runs its own event loop, during which the
    // sheet's state can change.
    if (!m_loaded || m_busy)
        return;
    // Fixed copies: the clash check and the writing both use the values as they were when Save was
    // pressed.
    const ProjectEditForm loaded = *m_loaded;
    const ProjectEditForm edited = this->edited();
    // Nothing differs, so the sheet closes as saved without sending a request.
    if (ProjectEditForm::changes(loaded, edited).isEmpty()) {
        Q_EMIT saved();
        accept();
        return;
    }
    m_busy = true;
    m_error->hide();
    m_reload->hide();
    updateEnabled();
    QPointer<ProjectEditSheet> self(this);
    const QString id = m_project.id;
    const DashboardProject project = m_project;
    // Once told of a clash, a second Save writes the user's values over it.
    const bool checkDisk = !std::exchange(m_overwriteAllowed, false);
    // Save pressed again after a time-out repeats the same requests, which
    // halvornd answers with their first outcome.
    const QString key = HalvornWriteScope::keyOf(this);
    runInBackground([self, id, project, loaded, edited, checkDisk, key] {
        // Made before the requests and kept until they are done, so it can tell afterwards whether
        // one went unanswered.
        HalvornWriteScope scope(key);
        if (checkDisk) {
            // The project as it is now: another program may have changed
            // what the user changed since the sheet read it.
            const auto reply = AreaRequest::send(QStringLiteral("gtd"), QStringLiteral("tasks"));
            // When the list cannot be read or lacks the project there is nothing to compare, and
            // the save goes ahead.
            const auto onDisk = reply.ok ? ProjectEditForm::load(project, reply.data.toArray()) : std::nullopt;
            const QList<ProjectEditForm::Member> clashes =
                onDisk ? ProjectEditForm::conflicts(loaded, *onDisk, edited) : QList<ProjectEditForm::Member>();
            if (!clashes.isEmpty()) {
                runOnMain(self, [self, clashes] {
                    if (self)
                        self->showConflict(clashes);
                });
                // Leaves before the first write, so a clash means that none of the changes was
                // sent.
                return;
            }
        }
        const ProjectEditForm::Result result = ProjectEditForm::save(id, loaded, edited);
        // Only asked after a failure; it picks the message in finishSave().
        const bool unanswered = !result.ok && scope.unanswered();
        runOnMain(self, [self, result, unanswered] {
            if (self)
                self->finishSave(result, unanswered);
        });
    });
}

// Leaves the user's values in the form and offers two ways on: Save again to write them, or Reload
// to drop them for those in the file.
void ProjectEditSheet::showConflict(const QList<ProjectEditForm::Member> &members)
{
    m_busy = false;
    m_overwriteAllowed = true;
    QStringList names;
    for (ProjectEditForm::Member member : members)
        names.append(memberName(member));
    offerReload(L::format(QStringLiteral("common.changedElsewhere"), {names.join(QStringLiteral(", "))}));
    updateEnabled();
}

void ProjectEditSheet::reload()
{
    if (m_busy)
        return;
    m_overwriteAllowed = false;
    m_loading = true;
    // Emptied before the picker is cleared: clearing changes the index and runs updateEnabled(),
    // which must no longer compare with the old values.
    m_loaded.reset();
    m_form->areaPicker()->clear();
    m_stack->setCurrentIndex(0);
    updateEnabled();
    load();
}

QString ProjectEditSheet::memberName(ProjectEditForm::Member member)
{
    switch (member) {
    case ProjectEditForm::Member::title: return L::text(QStringLiteral("projects.titleLabel"));
    case ProjectEditForm::Member::area: return L::text(QStringLiteral("projects.areaOfFocus"));
    case ProjectEditForm::Member::focus: return L::text(QStringLiteral("areas.focusSetting"));
    case ProjectEditForm::Member::evergreen: return L::text(QStringLiteral("areas.evergreenSetting"));
    case ProjectEditForm::Member::outcome: return L::text(QStringLiteral("projects.desiredOutcome"));
    case ProjectEditForm::Member::description: return L::text(QStringLiteral("projects.notes"));
    }
    return {};
}

void ProjectEditSheet::finishSave(const ProjectEditForm::Result &result, bool unanswered)
{
    m_busy = false;
    if (!result.ok) {
        // What was saved before the failure is now the loaded state.
        if (result.failed) {
            // changes() lists the members in the order save() sent them, so those before the
            // failed one were written. If title, focus and outcome were changed and focus failed,
            // the title moves into the baseline and the next Save sends only focus and outcome.
            const QList<ProjectEditForm::Member> sent = ProjectEditForm::changes(*m_loaded, edited());
            ProjectEditForm now = *m_loaded;
            const ProjectEditForm mine = edited();
            for (ProjectEditForm::Member member : sent) {
                if (member == *result.failed)
                    break;
                switch (member) {
                case ProjectEditForm::Member::title: now.title = mine.title; break;
                case ProjectEditForm::Member::area: now.areaId = mine.areaId; break;
                case ProjectEditForm::Member::focus: now.isFocus = mine.isFocus; break;
                case ProjectEditForm::Member::evergreen:
                    now.isEvergreen = mine.isEvergreen;
                    // The save wrote EVERGREEN itself, so the flag follows the new value; left
                    // false, a ticked project would be sent again each time.
                    now.evergreenStored = mine.isEvergreen;
                    break;
                case ProjectEditForm::Member::outcome: now.outcome = mine.outcome; break;
                case ProjectEditForm::Member::description: now.description = mine.description; break;
                }
            }
            m_loaded = now;
            // Not answered is not refused: halvornd may still save it.
            m_error->setText(L::format(unanswered ? QStringLiteral("areas.projectSaveUnanswered")
                                                  : QStringLiteral("areas.projectSaveFailed"),
                                       {memberName(*result.failed)}));
        }
        m_error->show();
        updateEnabled();
        return;
    }
    // Reported for the same sheet whose key save() used.
    HalvornWriteScope::actionSucceeded(this);
    updateEnabled();
    // Listeners hear of the save before the sheet closes.
    Q_EMIT saved();
    accept();
}

#include "moc_ProjectEditSheet.cpp"
