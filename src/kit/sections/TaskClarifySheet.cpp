/*
 * Builds the clarify dialog and runs its two exchanges with the daemon. The constructor lays out a
 * two-page stack and starts a background load, whose result fills the combo boxes and turns the
 * stack to the form. A change of area refilters the projects, and updateControls() derives the
 * Clarify button from the area, m_loading and m_clarifying. performClarify() copies the choices,
 * sends them in the background, and back on the main thread closes the sheet or shows the error.
 * Background jobs never touch a widget; they carry copies and a QPointer to the sheet.
 */
#include "kit/sections/TaskClarifySheet.h"

#include "base/L.h"
#include "data/GTDOps.h"
#include "data/HalvornClient.h"
#include "data/HalvornWriteScope.h"
#include "kit/DateField.h"
#include "kit/NamedColor.h"
#include "kit/SheetHeader.h"
#include "kit/SymbolIcon.h"
#include "platform/Dispatch.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFrame *sheetDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel *sheetCaption(const QString &text, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont f = label->font();
    // Captions are 85% of the normal size, so 10 pt becomes 8.5 pt.
    f.setPointSizeF(f.pointSizeF() * 0.85);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    label->setWordWrap(true);
    return label;
}

} // namespace

TaskClarifySheet::TaskClarifySheet(const QString &taskId, const QString &taskTitle, const QString &currentState,
                                   std::function<void(bool)> onDone, QWidget *parent)
    : Sheet(parent)
    , m_taskId(taskId)
    , m_onDone(std::move(onDone))
    , m_state(TaskClarifyForm::initialState(currentState))
{
    setObjectName(QStringLiteral("TaskClarifySheet"));
    setWindowTitle(L::Home::clarifyTask());
    setWindowModality(Qt::WindowModal);
    setFixedSize(450, 500);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new SheetHeader(nullptr, L::Home::clarifyTask(), this);
    auto *subtitle = sheetCaption(taskTitle, NamedColor::secondary(), header);
    subtitle->setWordWrap(false);
    subtitle->setObjectName(QStringLiteral("clarifyTaskTitle"));
    // Measured with the caption's reduced font, so this has to follow sheetCaption(). The title is
    // cut to 260 pixels and the tooltip keeps it whole.
    subtitle->setText(subtitle->fontMetrics().elidedText(taskTitle, Qt::ElideRight, 260));
    subtitle->setToolTip(taskTitle);
    header->addTrailing(subtitle);
    QPushButton *cancel = makeCancel(QStringLiteral("clarifyCancel"), {});
    layout->addWidget(header);

    // Page 0 is the loading text and page 1 the form. applyLoaded() switches by index, so the
    // order matters, and buildForm() needs the stack to exist because it parents the form to it.
    m_stack = new QStackedWidget(this);
    auto *loading = new QLabel(L::Home::loadingTasks(), m_stack);
    loading->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(loading);
    m_stack->addWidget(buildForm());
    layout->addWidget(m_stack, 1);

    layout->addWidget(sheetDivider(this));
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(16, 12, 16, 12);
    m_error = sheetCaption(QString(), NamedColor::red(), this);
    m_error->setObjectName(QStringLiteral("clarifyError"));
    m_error->hide();
    footer->addWidget(m_error, 1);
    m_clarify = new QPushButton(SymbolIcon::icon(QStringLiteral("checkmark.circle.fill")), L::Home::clarify(), this);
    m_clarify->setObjectName(QStringLiteral("clarifyButton"));
    m_clarify->setDefault(true);
    connect(m_clarify, &QPushButton::clicked, this, &TaskClarifySheet::performClarify);
    auto *clarifyKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // The shortcut does not go through the button, so it checks for itself that the button is
    // enabled.
    connect(clarifyKey, &QShortcut::activated, this, [this] {
        if (m_clarify->isEnabled())
            performClarify();
    });
    Sheet::placeButtons(footer, cancel, {m_clarify});
    layout->addLayout(footer);

    // m_loading is still true here, so Clarify starts disabled and stays so until applyLoaded()
    // has run.
    updateControls();
    loadData();
}

QWidget *TaskClarifySheet::buildForm()
{
    auto *form = new QWidget(m_stack);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(16, 8, 16, 8);

    auto *what = new QGroupBox(L::Home::whatIsIt(), form);
    auto *whatRow = new QHBoxLayout(what);
    whatRow->setSpacing(0);
    m_states = new QButtonGroup(this);
    m_states->setExclusive(false); // a state outside the four leaves every segment off
    for (const QString &state : TaskClarifyForm::states()) {
        auto *segment = new QToolButton(what);
        // The name doubles as the key by which the click handler finds the segment to check.
        segment->setObjectName(QStringLiteral("state-") + state);
        segment->setText(TaskClarifyForm::stateLabel(state));
        segment->setAccessibleName(L::Home::actionType() + QLatin1Char(' ') + segment->text());
        segment->setCheckable(true);
        segment->setChecked(state == m_state);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_states->addButton(segment);
        whatRow->addWidget(segment);
        // The group is not exclusive, so the handler keeps one segment on by hand. Clicking the
        // segment that is already on would switch it off; the loop switches it back on.
        // setChecked() does not emit clicked, so the handler does not call itself.
        connect(segment, &QToolButton::clicked, this, [this, state] {
            m_state = state;
            for (QAbstractButton *b : m_states->buttons())
                b->setChecked(b->objectName() == QStringLiteral("state-") + state);
        });
    }
    column->addWidget(what);

    auto *where = new QGroupBox(L::Home::whereBelong(), form);
    auto *whereForm = new QFormLayout(where);
    m_area = new QComboBox(where);
    m_area->setObjectName(QStringLiteral("clarifyArea"));
    m_area->setAccessibleName(L::Home::areaOfFocus());
    whereForm->addRow(L::Home::areaOfFocus(), m_area);
    m_areaRequired = sheetCaption(L::Home::areaRequired(), NamedColor::orange(), where);
    m_areaRequired->setObjectName(QStringLiteral("areaRequired"));
    whereForm->addRow(m_areaRequired);
    column->addWidget(where);
    // This signal also fires when code changes the index, which is why fillAreas() blocks it.
    connect(m_area, &QComboBox::currentIndexChanged, this, &TaskClarifySheet::areaChanged);

    auto *link = new QGroupBox(L::Home::linkToProject(), form);
    auto *linkForm = new QFormLayout(link);
    m_project = new QComboBox(link);
    m_project->setObjectName(QStringLiteral("clarifyProject"));
    m_project->setAccessibleName(L::Home::project());
    linkForm->addRow(L::Home::project(), m_project);
    m_noProjects = sheetCaption(L::Home::noProjectsInArea(), NamedColor::secondary(), link);
    m_noProjects->setObjectName(QStringLiteral("noProjectsInArea"));
    linkForm->addRow(m_noProjects);
    column->addWidget(link);
    // Unlike currentIndexChanged, activated fires only for the user's own pick, so refilling the
    // box cannot overwrite m_projectId.
    connect(m_project, &QComboBox::activated, this,
            [this](int i) { m_projectId = m_project->itemData(i).toString(); });

    auto *when = new QGroupBox(L::Home::when(), form);
    auto *whenForm = new QFormLayout(when);
    m_hasScheduled = new QCheckBox(L::Home::scheduleDeferUntil(), when);
    m_hasScheduled->setObjectName(QStringLiteral("hasScheduled"));
    m_scheduled = DateField::create(QStringLiteral("scheduledDate"), L::Home::startDate(), QDate::currentDate(), when);
    m_hasDeadline = new QCheckBox(L::Home::deadlineDueBy(), when);
    m_hasDeadline->setObjectName(QStringLiteral("hasDeadline"));
    m_deadline = DateField::create(QStringLiteral("deadlineDate"), L::Home::dueDate(), QDate::currentDate(), when);
    whenForm->addRow(m_hasScheduled);
    whenForm->addRow(L::Home::startDate(), m_scheduled);
    whenForm->addRow(m_hasDeadline);
    whenForm->addRow(L::Home::dueDate(), m_deadline);
    column->addWidget(when);
    column->addStretch(1);
    // Hides the label together with the field. A hidden field keeps its date, so switching the box
    // off and on again brings the same date back.
    auto toggleRow = [whenForm](QWidget *field, bool on) { whenForm->setRowVisible(field, on); };
    connect(m_hasScheduled, &QCheckBox::toggled, this, [toggleRow, this](bool on) { toggleRow(m_scheduled, on); });
    connect(m_hasDeadline, &QCheckBox::toggled, this, [toggleRow, this](bool on) { toggleRow(m_deadline, on); });
    // Both boxes start unchecked and toggled fires only on a change, so the rows have to be hidden
    // here once.
    toggleRow(m_scheduled, false);
    toggleRow(m_deadline, false);
    return form;
}

void TaskClarifySheet::loadData()
{
    QPointer<TaskClarifySheet> self(this);
    runInBackground([self] {
        // A query without a result becomes a null JSON value, which the parser turns into "no
        // list". The areas and the projects can therefore fail independently of each other.
        const auto areas = TaskClarifyForm::parseAreas(
            HalvornClient::query(QStringLiteral("config"), QStringLiteral("areas")).value_or(QJsonValue()));
        const auto projects = TaskClarifyForm::parseProjects(
            HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("projects")).value_or(QJsonValue()));
        runOnMain(self, [self, areas, projects] {
            if (self)
                self->applyLoaded(areas, projects);
        });
    });
}

void TaskClarifySheet::applyLoaded(std::optional<QList<TaskClarifyForm::Area>> areas,
                                   std::optional<QList<TaskClarifyForm::Project>> projects)
{
    // A list that could not be read stays empty, and the form is shown all the same. Without areas
    // only the placeholder can be chosen, so Clarify stays disabled.
    if (areas)
        m_areas = *areas;
    if (projects)
        m_projects = *projects;
    m_loading = false;
    // Areas come first, because fillProjects() filters by the area box's current entry.
    fillAreas();
    fillProjects();
    m_stack->setCurrentIndex(1);
    updateControls();
}

void TaskClarifySheet::fillAreas()
{
    // Clearing and adding items moves the current index, which would run areaChanged() on a
    // half-filled box.
    QSignalBlocker block(m_area);
    m_area->clear();
    // The placeholder carries an empty id, which the rest of the sheet reads as "no area".
    m_area->addItem(L::Home::selectAnArea(), QString());
    for (const TaskClarifyForm::Area &area : m_areas)
        m_area->addItem(area.icon + QLatin1Char(' ') + area.name, area.id);
}

void TaskClarifySheet::fillProjects()
{
    const QString areaId = m_area->currentData().toString();
    QSignalBlocker block(m_project);
    m_project->clear();
    m_project->addItem(L::Home::noProject(), QString());
    const QList<TaskClarifyForm::Project> shown = TaskClarifyForm::filteredProjects(m_projects, areaId);
    for (const TaskClarifyForm::Project &p : shown)
        m_project->addItem(p.title, p.id);
    // Shows the project still held in m_projectId again after the refill; one that is not in the
    // list falls back to entry 0, "no project".
    const int at = m_project->findData(m_projectId);
    m_project->setCurrentIndex(at < 0 ? 0 : at);
    // The hint needs a chosen area: before that, an empty list says nothing about any area.
    m_noProjects->setVisible(!areaId.isEmpty() && shown.isEmpty());
}

// Settles m_projectId before the refill, so that fillProjects() finds either a project that fits
// or none. With a project of area A chosen, switching to area B clears it, while going back to the
// placeholder keeps it.
void TaskClarifySheet::areaChanged()
{
    // A project of another area would move the item out of the chosen area.
    m_projectId = TaskClarifyForm::projectAfterAreaChange(m_projects, m_projectId, m_area->currentData().toString());
    fillProjects();
    updateControls();
}

// Has to be called after each change of the area, m_loading or m_clarifying, since nothing else
// updates the button.
void TaskClarifySheet::updateControls()
{
    const bool noArea = m_area->currentData().toString().isEmpty();
    m_areaRequired->setVisible(noArea);
    m_clarify->setEnabled(!noArea && !m_clarifying && !m_loading);
    m_clarify->setText(m_clarifying ? L::Home::clarify() + QStringLiteral("…") : L::Home::clarify());
}

TaskClarifyForm::Choice TaskClarifySheet::choice() const
{
    TaskClarifyForm::Choice c;
    c.taskId = m_taskId;
    c.state = m_state;
    c.areaId = m_area->currentData().toString();
    c.projectId = m_projectId;
    // The date fields always hold a date, so the check box alone decides whether it counts.
    if (m_hasScheduled->isChecked())
        c.scheduled = m_scheduled->date();
    if (m_hasDeadline->isChecked())
        c.deadline = m_deadline->date();
    return c;
}

void TaskClarifySheet::performClarify()
{
    // Repeats the button's conditions because this method is public and can be called without the
    // button.
    if (m_clarifying || m_loading || m_area->currentData().toString().isEmpty())
        return;
    // Set before updateControls(), which disables the button, so a second press cannot send a
    // second request while this one runs.
    m_clarifying = true;
    m_error->hide();
    updateControls();
    // The widgets are read here, on the main thread; the background job sees only the finished
    // parameters.
    const QJsonObject params = TaskClarifyForm::params(choice());
    QPointer<TaskClarifySheet> self(this);
    // Copied so that the callback outlives the sheet if it is cancelled during the request.
    auto onDone = m_onDone;
    // Clarify pressed again after a time-out repeats the request, which
    // halvornd answers with the first outcome.
    const QString key = HalvornWriteScope::keyOf(this);
    runInBackground([self, params, onDone, key] {
        bool ok = false;
        bool unanswered = false;
        {
            // The scope surrounds this one query, and its unanswered() has to be read before the
            // block ends.
            HalvornWriteScope scope(key);
            ok = HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("clarify"), params).has_value();
            unanswered = !ok && scope.unanswered();
        }
        // Does not depend on the sheet, so a success that arrives after a cancel is still
        // announced.
        if (ok)
            GTDOps::shared().notifyBulkChange();
        // No guard object is passed, unlike in loadData(): with the sheet as guard this step would
        // be dropped after a cancel and onDone would hear nothing.
        runOnMain(nullptr, [self, ok, unanswered, onDone] {
            if (!self) {
                // The sheet was cancelled meanwhile; the presenter still hears the outcome.
                if (onDone)
                    onDone(ok);
                return;
            }
            // Cleared before either outcome, so that updateControls() can enable the button again
            // after a failure.
            self->m_clarifying = false;
            if (!ok) {
                // Not answered is not refused: halvornd may still clarify it.
                self->m_error->setText(unanswered ? L::text(QStringLiteral("home.clarifyUnanswered"))
                                                  : L::Home::clarifyFailed());
                self->m_error->show();
                self->updateControls();
                // onDone is not called here, as the sheet stays open for another try.
                return;
            }
            // Reached only on success; a refused or unanswered try has returned above.
            HalvornWriteScope::actionSucceeded(self);
            if (onDone)
                onDone(true);
            self->accept();
        });
    });
}

#include "moc_TaskClarifySheet.cpp"
