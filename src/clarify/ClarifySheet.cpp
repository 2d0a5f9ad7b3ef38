/*
 * Lets the user sort one inbox item and sends the result as a single request. The choices live in
 * m_state, m_projectId and the form's widgets; params() gathers them, and performClarify() sends
 * them from a worker and settles the outcome on the main thread. The area drives the rest:
 * changing it refilters the projects and decides whether Clarify is enabled. m_clarifying is true
 * from sending until the outcome arrives and keeps a second request from starting. Construction
 * order matters, because the build steps already call selectState() and fillProjects(), which use
 * widgets made just before.
 */
#include "clarify/ClarifySheet.h"

#include "base/L.h"
#include "data/GTDChangeInfo.h"
#include "data/GTDOps.h"
#include "data/HalvornWriteScope.h"
#include "home/HomeStyle.h"
#include "kit/Contrast.h"
#include "kit/DateField.h"
#include "kit/NamedColor.h"
#include "kit/OrgInlineText.h"
#include "kit/ReadableLabel.h"
#include "kit/SheetHeader.h"
#include "kit/SymbolIcon.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/sections/TaskClarifyForm.h"
#include "platform/Dispatch.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFrame *clarifyDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // The line takes its colour from a palette role, so it follows a new palette without help from
    // restyle().
    line->setForegroundRole(QPalette::Mid);
    return line;
}

// The sheet's labels keep their colour readable on the sheet (4.5:1).
void setClarifyLabelColor(QLabel *label, const QColor &color)
{
    // A ReadableLabel takes the wanted colour through its own setter. Any other label gets it as
    // WindowText in a copy of its palette, which leaves the other colour roles as they were.
    if (auto *readable = qobject_cast<ReadableLabel *>(label)) {
        readable->setColor(color);
        return;
    }
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

QLabel *clarifyLabel(const QString &text, double size, QFont::Weight weight, const QColor &color, QWidget *parent)
{
    auto *label = new ReadableLabel(text, color, parent);
    label->setFont(HomeStyle::font(size, weight));
    setClarifyLabelColor(label, color);
    return label;
}

QDateEdit *clarifyDateEdit(const QString &name, const QString &accessible, QWidget *parent)
{
    return DateField::create(name, accessible, QDate::currentDate(), parent);
}

} // namespace

// Builds the sheet from top to bottom, with the scrolling form between header and footer. m_state
// is set in the initialiser list because buildForm() already selects the matching segment. The two
// calls at the end come last because they touch widgets from the header, the form and the footer.
ClarifySheet::ClarifySheet(const TaskItem &task, const QList<AreaOption> &areas, const QList<ProjectOption> &projects,
                           std::function<void(bool)> onClarify, std::function<void()> onCancel, QWidget *parent)
    : Sheet(parent)
    , m_task(task)
    , m_areas(areas)
    , m_projects(projects)
    , m_onClarify(std::move(onClarify))
    , m_onCancel(std::move(onCancel))
    , m_state(TaskClarifyForm::initialState(task.state))
{
    setObjectName(QStringLiteral("ClarifySheet"));
    setWindowTitle(L::Home::clarifyTask());
    setWindowModality(Qt::WindowModal);
    // A sheet is a window of its own: it takes its parent's theme palette.
    setAttribute(Qt::WA_WindowPropagation);
    setFixedSize(500, 600);

    // A starting colour taken from the parent; the restyle() at the end replaces it on the labels
    // it lists.
    const QColor secondary = HomeStyle::secondary(parent);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new SheetHeader(nullptr, L::Home::clarifyTask(), this);
    m_title = header->titleLabel();
    m_title->setObjectName(QStringLiteral("clarifySheetTitle"));
    m_subtitle = clarifyLabel(QString(), 12, QFont::Normal, secondary, header);
    m_subtitle->setObjectName(QStringLiteral("clarifyTaskTitle"));
    // The title is cut to 300 pixels as measured in the label's own font, so the font has to be
    // set before this line. The tooltip keeps the uncut title.
    m_subtitle->setText(m_subtitle->fontMetrics().elidedText(OrgInlineText::shown(task.title), Qt::ElideRight, 300));
    m_subtitle->setToolTip(OrgInlineText::shown(task.title));
    header->addTrailing(m_subtitle);
    QPushButton *cancel = makeCancel(QStringLiteral("clarifyCancel"), {});
    layout->addWidget(header);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(buildForm());
    layout->addWidget(scroll, 1);

    layout->addWidget(clarifyDivider(this));
    m_error = clarifyLabel(QString(), 12, QFont::Normal, NamedColor::red(), this);
    m_error->setObjectName(QStringLiteral("clarifyError"));
    m_error->setWordWrap(true);
    m_error->setContentsMargins(16, 8, 16, 0);
    // errorText() reads a hidden label as no error, so the label has to start hidden.
    m_error->hide();
    layout->addWidget(m_error);
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(16, 10, 16, 10);
    m_moved = clarifyLabel(L::Home::taskWillBeMoved(), 12, QFont::Normal, secondary, this);
    m_moved->setObjectName(QStringLiteral("taskWillBeMoved"));
    m_moved->setWordWrap(true);
    footer->addWidget(m_moved, 1);
    m_clarify = new QPushButton(L::Home::clarify(), this);
    m_clarify->setObjectName(QStringLiteral("clarifyButton"));
    m_clarify->setAccessibleName(L::Home::clarify());
    m_clarify->setDefault(true);
    connect(m_clarify, &QPushButton::clicked, this, &ClarifySheet::performClarify);
    // Qt tells Return from the keypad's Enter, hence two shortcuts. Both call performClarify()
    // directly, even while the button is disabled, so that method has to make the button's checks
    // itself.
    auto *clarifyKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    connect(clarifyKey, &QShortcut::activated, this, &ClarifySheet::performClarify);
    auto *clarifyEnter = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Enter), this);
    connect(clarifyEnter, &QShortcut::activated, this, &ClarifySheet::performClarify);
    Sheet::placeButtons(footer, cancel, {m_clarify});
    layout->addLayout(footer);

    restyle();
    updateControls();
}

void ClarifySheet::restyle()
{
    // m_clarify is created after the other widgets recoloured here, so once it is set they can be
    // used without null checks.
    if (!m_clarify)
        return; // still being built
    const Theme &theme = ThemeAwareView::themeFor(this);
    setClarifyLabelColor(m_title, theme.text());
    // The error line and the area warning are not in this list: they keep the fixed red and orange
    // they were created with.
    for (QLabel *label : {m_subtitle, m_stateDescription, m_noProjects, m_moved})
        setClarifyLabelColor(label, theme.textSecondary());
    // A segmented control: the chosen segment in the accent colour.
    const QString segmentStyle =
        QStringLiteral("QToolButton { border: 1px solid %1; padding: 4px 6px; color: %2; background: transparent; }"
                       "QToolButton:checked { background: %3; border-color: %3; color: %4; }")
            .arg(theme.divider().name(), theme.text().name(), theme.accent().name(),
                 Contrast::textOn(theme.accent()).name());
    const int glyph = HomeStyle::font(14).pixelSize();
    for (QAbstractButton *segment : m_stateButtons->buttons()) {
        // The state is read back from the object name: "state-NEXT" without its first six
        // characters is "NEXT". selectState() compares against the same prefix, so a change of the
        // naming in buildStateSection() has to be made in three places.
        const QString symbol = stateIcon(segment->objectName().mid(int(qstrlen("state-"))));
        QIcon icon(HomeStyle::symbol(symbol, theme.text(), glyph, this));
        // The second pixmap belongs to the icon's On state, which the button shows while it is
        // checked. It is drawn in the colour that reads on the accent background of the chosen
        // segment.
        icon.addPixmap(HomeStyle::symbol(symbol, Contrast::textOn(theme.accent()), glyph, this), QIcon::Normal,
                       QIcon::On);
        segment->setIcon(icon);
        segment->setStyleSheet(segmentStyle);
    }
    m_clarify->setIcon(HomeStyle::symbol(QStringLiteral("checkmark.circle.fill"), theme.text(), glyph, this));
}

void ClarifySheet::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // A theme change reaches the open sheet as a new palette.
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

QStringList ClarifySheet::states()
{
    return TaskClarifyForm::states();
}

QString ClarifySheet::stateLabel(const QString &state)
{
    return TaskClarifyForm::stateLabel(state);
}

QString ClarifySheet::stateIcon(const QString &state)
{
    if (state == QLatin1String("NEXT"))
        return QStringLiteral("arrow.right.circle.fill");
    if (state == QLatin1String("WAITING"))
        return QStringLiteral("clock");
    if (state == QLatin1String("SOMEDAY"))
        return QStringLiteral("moon.stars");
    return QStringLiteral("circle");
}

QString ClarifySheet::stateDescription(const QString &state)
{
    if (state == QLatin1String("NEXT"))
        return L::State::nextDescription();
    if (state == QLatin1String("TODO"))
        return L::State::todoDescription();
    if (state == QLatin1String("WAITING"))
        return L::State::waitingDescription();
    if (state == QLatin1String("SOMEDAY"))
        return L::State::somedayDescription();
    // The empty text for an unknown state makes selectState() hide the description line.
    return {};
}

QList<ProjectOption> ClarifySheet::filteredProjects(const QList<ProjectOption> &projects, const QString &areaId)
{
    if (areaId.isEmpty())
        return projects;
    QList<ProjectOption> shown;
    // A project that names no area is offered only while no area is chosen.
    for (const ProjectOption &p : projects)
        if (p.areaId == areaId)
            shown.append(p);
    return shown;
}

QWidget *ClarifySheet::buildStateSection(QWidget *parent)
{
    auto *what = new QGroupBox(L::Home::whatIsIt(), parent);
    auto *column = new QVBoxLayout(what);
    column->setContentsMargins(10, 6, 10, 8);
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    m_stateButtons = new QButtonGroup(this);
    // A state outside the four (an inbox item marked DONE) leaves every
    // segment off, so the group cannot be exclusive.
    m_stateButtons->setExclusive(false);
    for (const QString &state : states()) {
        auto *segment = new QToolButton(what);
        segment->setObjectName(QStringLiteral("state-") + state);
        segment->setText(stateLabel(state));
        segment->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        segment->setAccessibleName(L::Home::actionType() + QLatin1Char(' ') + segment->text());
        segment->setCheckable(true);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_stateButtons->addButton(segment);
        segments->addWidget(segment);
        // In a group that is not exclusive, a click flips just the clicked button. selectState()
        // then sets the whole row again, so clicking the chosen segment a second time switches it
        // back on and does not leave the row without a choice.
        connect(segment, &QToolButton::clicked, this, [this, state] { selectState(state); });
    }
    column->addLayout(segments);
    m_stateDescription = clarifyLabel(QString(), 12, QFont::Normal, HomeStyle::secondary(parentWidget()), what);
    m_stateDescription->setObjectName(QStringLiteral("stateDescription"));
    m_stateDescription->setWordWrap(true);
    column->addWidget(m_stateDescription);
    // Has to follow the creation of the description label, because selectState() writes to it as
    // well as to the buttons.
    selectState(m_state);
    return what;
}

QWidget *ClarifySheet::buildForm()
{
    // No parent is needed, because the scroll area takes ownership of the form in setWidget().
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(16, 6, 16, 6);
    column->setSpacing(4);
    const QColor secondary = HomeStyle::secondary(parentWidget());

    column->addWidget(buildStateSection(form));

    auto *where = new QGroupBox(L::Home::whereBelong(), form);
    auto *whereForm = new QFormLayout(where);
    whereForm->setContentsMargins(10, 6, 10, 8);
    m_area = new QComboBox(where);
    m_area->setObjectName(QStringLiteral("clarifyArea"));
    m_area->setAccessibleName(L::Home::areaOfFocus());
    // The first entry carries an empty id, so selectedAreaId() stays empty until the user picks an
    // area. That emptiness is what shows the warning and blocks Clarify.
    m_area->addItem(L::Home::selectAnArea(), QString());
    for (const AreaOption &area : m_areas)
        m_area->addItem(area.name, area.id);
    whereForm->addRow(L::Home::areaOfFocus(), m_area);
    m_areaRequired = new QWidget(where);
    m_areaRequired->setObjectName(QStringLiteral("areaRequired"));
    auto *warningRow = new QHBoxLayout(m_areaRequired);
    warningRow->setContentsMargins(0, 0, 0, 0);
    auto *warningIcon = new QLabel(m_areaRequired);
    const int iconSize = HomeStyle::font(12).pixelSize();
    warningIcon->setPixmap(HomeStyle::symbol(QStringLiteral("exclamationmark.triangle"), NamedColor::orange(),
                                             iconSize, this));
    warningRow->addWidget(warningIcon);
    warningRow->addWidget(clarifyLabel(L::Home::areaRequired(), 12, QFont::Normal, NamedColor::orange(), m_areaRequired), 1);
    whereForm->addRow(m_areaRequired);
    column->addWidget(where);
    // Connected after the box is filled. Adding the first entry moves the current index from -1 to
    // 0, and areaChanged() would then run while m_project is still null.
    connect(m_area, &QComboBox::currentIndexChanged, this, &ClarifySheet::areaChanged);

    auto *link = new QGroupBox(L::Home::linkToProject(), form);
    auto *linkForm = new QFormLayout(link);
    linkForm->setContentsMargins(10, 6, 10, 8);
    m_project = new QComboBox(link);
    m_project->setObjectName(QStringLiteral("clarifyProject"));
    m_project->setAccessibleName(L::Home::project());
    linkForm->addRow(L::Home::project(), m_project);
    m_noProjects = clarifyLabel(L::Home::noProjectsInArea(), 12, QFont::Normal, secondary, link);
    m_noProjects->setObjectName(QStringLiteral("noProjectsInArea"));
    linkForm->addRow(m_noProjects);
    column->addWidget(link);
    // The activated signal reports a choice by the user and not one made in code, so refilling the
    // box leaves m_projectId alone. The item data is the project's task id, or empty for the "no
    // project" entry.
    connect(m_project, &QComboBox::activated, this, [this](int i) { m_projectId = m_project->itemData(i).toString(); });

    auto *when = new QGroupBox(L::Home::when(), form);
    m_whenForm = new QFormLayout(when);
    m_whenForm->setContentsMargins(10, 6, 10, 8);
    m_hasScheduled = new QCheckBox(L::Home::scheduleDeferUntil(), when);
    m_hasScheduled->setObjectName(QStringLiteral("hasScheduled"));
    m_scheduled = clarifyDateEdit(QStringLiteral("scheduledDate"), L::Home::startDate(), when);
    m_hasDeadline = new QCheckBox(L::Home::deadlineDueBy(), when);
    m_hasDeadline->setObjectName(QStringLiteral("hasDeadline"));
    m_deadline = clarifyDateEdit(QStringLiteral("deadlineDate"), L::Home::dueDate(), when);
    m_whenForm->addRow(m_hasScheduled);
    m_whenForm->addRow(L::Home::startDate(), m_scheduled);
    m_whenForm->addRow(m_hasDeadline);
    m_whenForm->addRow(L::Home::dueDate(), m_deadline);
    // Both date rows start hidden to match the unticked boxes, and the toggled handlers below keep
    // them in step. Clearing a box hides its row but leaves the date in the field, so ticking it
    // again brings the same date back.
    m_whenForm->setRowVisible(m_scheduled, false);
    m_whenForm->setRowVisible(m_deadline, false);
    connect(m_hasScheduled, &QCheckBox::toggled, this, [this](bool on) { m_whenForm->setRowVisible(m_scheduled, on); });
    connect(m_hasDeadline, &QCheckBox::toggled, this, [this](bool on) { m_whenForm->setRowVisible(m_deadline, on); });
    column->addWidget(when);

    auto *noteBox = new QGroupBox(L::Tasks::addNoteOptional(), form);
    auto *noteColumn = new QVBoxLayout(noteBox);
    noteColumn->setContentsMargins(10, 6, 10, 8);
    m_note = new QPlainTextEdit(noteBox);
    m_note->setObjectName(QStringLiteral("clarifyNote"));
    m_note->setAccessibleName(L::Tasks::addNoteOptional());
    m_note->setPlaceholderText(L::Placeholder::additionalContext());
    // Tab moves on to the next control and does not type a tab into the note.
    m_note->setTabChangesFocus(true);
    // The note grows between three and six lines; frame and document margin count twice, for top
    // and bottom. With a line spacing of 16, a frame of 1 and a margin of 4, the extra is 10 and
    // the height runs from 58 to 106 pixels.
    const int line = m_note->fontMetrics().lineSpacing();
    const int frame = 2 * m_note->frameWidth() + int(2 * m_note->document()->documentMargin());
    m_note->setMinimumHeight(3 * line + frame);
    m_note->setMaximumHeight(6 * line + frame);
    m_note->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    noteColumn->addWidget(m_note);
    column->addWidget(noteBox);
    column->addStretch(1);

    // Reads m_area and writes to m_project and m_noProjects, so it runs once those exist.
    fillProjects();
    return form;
}

// Keeps m_state, the checked segment and the description in step. setChecked() does not emit
// clicked, so setting the buttons does not lead back here. A state without a segment, such as
// DONE, unchecks the whole row.
void ClarifySheet::selectState(const QString &state)
{
    m_state = state;
    for (QAbstractButton *b : m_stateButtons->buttons())
        b->setChecked(b->objectName() == QStringLiteral("state-") + state);
    m_stateDescription->setText(stateDescription(state));
    m_stateDescription->setVisible(!m_stateDescription->text().isEmpty());
}

QString ClarifySheet::selectedAreaId() const
{
    return m_area->currentData().toString();
}

void ClarifySheet::fillProjects()
{
    const QString areaId = selectedAreaId();
    // Clearing and refilling passes through several current indexes; with the signals blocked, no
    // listener sees the values in between.
    QSignalBlocker block(m_project);
    m_project->clear();
    m_project->addItem(L::Home::noProject(), QString());
    const QList<ProjectOption> shown = filteredProjects(m_projects, areaId);
    for (const ProjectOption &p : shown) {
        // A project is sent by its task id; one without cannot be chosen.
        if (!p.taskId.isEmpty())
            m_project->addItem(p.title, p.taskId);
    }
    // An id that is not in the new list falls back to index 0, "no project". m_projectId itself is
    // not changed here, so a caller that narrows the list has to settle it first, as areaChanged()
    // does.
    const int at = m_project->findData(m_projectId);
    m_project->setCurrentIndex(at < 0 ? 0 : at);
    m_noProjects->setVisible(!areaId.isEmpty() && shown.isEmpty());
}

void ClarifySheet::areaChanged()
{
    // A project of another area would take the item out of the chosen area.
    QList<TaskClarifyForm::Project> projects;
    for (const ProjectOption &p : m_projects)
        projects.append({p.taskId, p.title, p.areaId});
    // The project is settled before fillProjects() runs, because the refill looks up m_projectId
    // to choose the current entry. Projects are matched by task id, the same id that the box holds
    // and the request sends.
    m_projectId = TaskClarifyForm::projectAfterAreaChange(projects, m_projectId, selectedAreaId());
    fillProjects();
    updateControls();
}

// Brings the warning, the button and its text in line with the chosen area and m_clarifying, so it
// has to run after a change to either. The button needs an area and no running request.
void ClarifySheet::updateControls()
{
    const bool noArea = selectedAreaId().isEmpty();
    m_areaRequired->setVisible(noArea);
    m_clarify->setEnabled(!noArea && !m_clarifying);
    m_clarify->setText(m_clarifying ? L::Home::clarify() + QStringLiteral("…") : L::Home::clarify());
}

QString ClarifySheet::errorText() const
{
    // isHidden() asks about the label's own flag. isVisible() would also be false while the sheet
    // itself is not on screen, and an error would then go unreported.
    return m_error->isHidden() ? QString() : m_error->text();
}

QJsonObject ClarifySheet::params() const
{
    TaskClarifyForm::Choice choice;
    choice.taskId = m_task.taskId;
    choice.state = m_state;
    choice.areaId = selectedAreaId();
    choice.projectId = m_projectId;
    // The tick box decides, not the field: a date left in a hidden row does not reach the request.
    if (m_hasScheduled->isChecked())
        choice.scheduled = m_scheduled->date();
    if (m_hasDeadline->isChecked())
        choice.deadline = m_deadline->date();
    QJsonObject p = TaskClarifyForm::params(choice);
    const QString note = m_note->toPlainText();
    if (!note.isEmpty())
        p.insert(QStringLiteral("note"), note);
    return p;
}

// Works in three stages: the choices are read on the main thread, the request is sent on a worker,
// and the outcome is applied back on the main thread. The worker uses values copied into its
// lambda, because widgets may be used on the main thread only.
void ClarifySheet::performClarify()
{
    if (m_clarifying || selectedAreaId().isEmpty())
        return;
    m_clarifying = true;
    m_error->hide();
    updateControls();
    const QJsonObject request = params();
    // Describes the same move as the request, with the same project and area. An empty project id
    // becomes nullopt, so that "no project" is not mistaken for a project with an empty id.
    const GTDChangeInfo info{GTDChangeType::taskMoved, m_task.taskId,
                             m_projectId.isEmpty() ? std::nullopt : std::optional<QString>(m_projectId),
                             selectedAreaId()};
    // The QPointer turns null if the sheet is deleted while the request runs. The callback is
    // copied for the same reason: m_onClarify would be gone together with the sheet.
    QPointer<ClarifySheet> self(this);
    auto onClarify = m_onClarify;
    // Clarify pressed again after a time-out repeats the request, which
    // halvornd answers with the first outcome: the note is not added twice.
    const QString key = HalvornWriteScope::keyOf(this);
    runInBackground([self, request, info, onClarify, key] {
        bool ok = false;
        bool unanswered = false;
        {
            // The scope has to surround the send, and it is asked about a missing answer before it
            // ends. The key was taken earlier, on the main thread, because the sheet may be gone
            // by now.
            HalvornWriteScope scope(key);
            ok = GTDOps::shared().sendTaskRequest(QStringLiteral("clarify"), request, info);
            unanswered = !ok && scope.unanswered();
        }
        // No context object is passed, because this step has to run with the sheet gone as well;
        // the sheet's own part is guarded by the test of self.
        runOnMain(nullptr, [self, ok, unanswered, onClarify] {
            if (self) {
                // Cleared before updateControls(), which would otherwise leave the button disabled
                // with the dots still on its text.
                self->m_clarifying = false;
                if (ok)
                    HalvornWriteScope::actionSucceeded(self);
                if (!ok) {
                    // Not answered is not refused: halvornd may still clarify it.
                    self->m_error->setText(unanswered ? L::text(QStringLiteral("home.clarifyUnanswered"))
                                                      : L::Home::clarifyFailed());
                    self->m_error->show();
                }
                self->updateControls();
            }
            // The presenter hears the outcome even when the sheet was
            // cancelled meanwhile.
            if (onClarify)
                onClarify(ok);
        });
    });
}

// Tells the presenter first, while the sheet is still open, and then closes. A running request is
// not stopped: its outcome still reaches onClarify through the copy made in performClarify().
void ClarifySheet::reject()
{
    if (m_onCancel)
        m_onCancel();
    QDialog::reject();
}

#include "moc_ClarifySheet.cpp"
