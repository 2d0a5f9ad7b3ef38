/*
 * Builds a dialog that edits a copy of one project and hands the result on by signal, without
 * storing it. The constructor fills the form from m_project, and edit() reads the widgets back
 * over a fresh copy, so m_project stays the baseline that changes are measured against. A save
 * runs from save() through saveRequested to an answer in finishSave() or showConflict(); the
 * latter arms m_overwriteAllowed, which the next save() uses up. m_created stands in where the
 * project has no date, both for the day a picker first holds and for the time of day it yields.
 */
#include "projects/EditProjectSheet.h"

#include "base/L.h"
#include "capture/CaptureHorizonPicker.h"
#include "data/GTDOps.h"
#include "kit/NamedColor.h"
#include "kit/SheetHeader.h"
#include "kit/ProjectForm.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "projects/ProjectListOrder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

namespace {
// A calendar day from a picker as a moment at the time of day of `base`.
QDateTime dayAt(const QDate &day, const QDateTime &base)
{
    // Only the day comes from the picker, so the clock time of an existing date survives an edit:
    // a deadline of 3 May 14:30 moved to the 5th becomes 5 May 14:30, in local time.
    return QDateTime(day, base.toLocalTime().time());
}
} // namespace

EditProjectSheet::EditProjectSheet(const ProjectItem &project, const QList<AreaOption> &areas, QWidget *parent)
    : Sheet(parent)
    , m_project(project)
    , m_created(QDateTime::currentDateTime())
{
    setObjectName(QStringLiteral("editProjectSheet"));
    setWindowTitle(L::text(QStringLiteral("projects.editProject")));
    setMinimumSize(440, 480);
    resize(560, 680);

    QVBoxLayout *column = Sheet::column(this);
    auto *header = new SheetHeader(nullptr, windowTitle(), this);
    header->titleLabel()->setObjectName(QStringLiteral("editProjectHeading"));
    column->addWidget(header);

    // The project form, then the horizon and what the sheet only shows:
    // the project's links and other properties.
    m_form = new ProjectForm(ProjectForm::Part::notes | ProjectForm::Part::focus | ProjectForm::Part::dates, this);
    m_form->titleField()->setText(m_project.title);
    // The outcome lives in the property map and not in a field of its own. A missing key reads as
    // an empty text, which edit() turns back into a missing key.
    m_form->outcomeField()->setPlainText(m_project.properties.value(QStringLiteral("OUTCOME")));
    m_form->notesField()->setPlainText(m_project.description);
    QList<ProjectForm::AreaChoice> choices;
    for (const AreaOption &area : areas)
        choices.append({area.id, area.name, area.icon});
    m_form->setAreas(choices, L::text(QStringLiteral("projects.noneProjectsRoot")));
    m_form->selectArea(m_project.areaId, m_project.area);
    m_form->focusToggle()->setChecked(m_project.isFocus);
    m_form->scheduledToggle()->setChecked(m_project.scheduled.has_value());
    // Without a date the picker still gets a day, the one on which the sheet was created, while
    // the toggle above records that no date is set.
    m_form->scheduledPicker()->setDate(m_project.scheduled.value_or(m_created).toLocalTime().date());
    m_form->deadlineToggle()->setChecked(m_project.deadline.has_value());
    m_form->deadlinePicker()->setDate(m_project.deadline.value_or(m_created).toLocalTime().date());
    // Creates m_horizon, so it has to run before edit() can be called.
    m_form->addSection(buildHorizonSection());
    buildShownSections();

    auto *body = new QWidget(this);
    QVBoxLayout *layout = Sheet::addScrollingForm(column, body);
    layout->addWidget(m_form);
    layout->addStretch(1);
    // Long property values wrap; the form never scrolls sideways.
    findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly)->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    QHBoxLayout *footer = Sheet::addFooterRow(column);
    // A project without a file gets no button, and openInEditorButton() then gives null.
    if (!project.file.isEmpty()) {
        m_openInEditor = new QPushButton(SymbolIcon::icon(QStringLiteral("doc.text")),
                                         L::text(QStringLiteral("projects.openInEditor")), this);
        m_openInEditor->setObjectName(QStringLiteral("openProjectInEditor"));
        m_openInEditor->setFlat(true);
        // Push buttons in a dialog are auto-default by themselves, and Enter could then press this
        // one instead of saving.
        m_openInEditor->setAutoDefault(false);
        footer->addWidget(m_openInEditor);
        connect(m_openInEditor, &QPushButton::clicked, this, [this] {
            // The sheet gives way to the editor: reject() follows and no save is requested, so
            // values typed here are not handed on.
            GTDOps::shared().openInEditor(m_project.file, m_project.line);
            reject();
        });
    }
    addErrorLine(footer, QStringLiteral("editError"));
    m_reload = new QPushButton(L::text(QStringLiteral("common.reload")), this);
    m_reload->setObjectName(QStringLiteral("reloadProject"));
    m_reload->setAutoDefault(false);
    // Hidden until showConflict() reveals it, and hidden again when the next save starts.
    m_reload->hide();
    connect(m_reload, &QPushButton::clicked, this, &EditProjectSheet::reloadRequested);
    footer->addWidget(m_reload);
    m_save = addButtons(footer, L::text(QStringLiteral("common.save")), QStringLiteral("saveProject"),
                        QStringLiteral("cancelEdit"));

    connect(m_save, &QPushButton::clicked, this, &EditProjectSheet::save);
    connect(m_form->titleField(), &QLineEdit::textChanged, this, &EditProjectSheet::updateState);
    connect(m_form->titleField(), &QLineEdit::returnPressed, this, &EditProjectSheet::save);
    // The connections above report later changes only, so the first enabled state of Save is
    // worked out here, once m_save exists.
    updateState();
}

QWidget *EditProjectSheet::buildHorizonSection()
{
    auto *box = new QGroupBox(this);
    auto *layout = new QVBoxLayout(box);
    m_horizon = new CaptureHorizonPicker(box);
    m_horizon->setObjectName(QStringLiteral("editHorizon"));
    m_horizon->setHorizon(m_project.horizon ? std::optional<int>(int(*m_project.horizon)) : std::nullopt);
    layout->addWidget(m_horizon);
    return box;
}

void EditProjectSheet::buildShownSections()
{
    // Each block is built only when it has something to show. Otherwise m_linksBlock or
    // m_propertiesBlock stays null, which users of the accessors must expect.
    if (!m_project.links.isEmpty()) {
        auto *box = new QGroupBox(L::text(QStringLiteral("projects.links")), this);
        m_linksBlock = box;
        m_linksBlock->setObjectName(QStringLiteral("editLinks"));
        auto *links = new QVBoxLayout(box);
        auto *text = new QLabel(m_project.links, box);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        text->setStyleSheet(QStringLiteral("color: %1").arg(NamedColor::blue().name()));
        links->addWidget(text);
        m_form->addSection(m_linksBlock);
    }
    const auto properties = ProjectListOrder::editSheetProperties(m_project.properties);
    if (!properties.isEmpty()) {
        auto *box = new QGroupBox(L::text(QStringLiteral("projects.properties")), this);
        m_propertiesBlock = box;
        m_propertiesBlock->setObjectName(QStringLiteral("editProperties"));
        auto *grid = new QGridLayout(box);
        grid->setVerticalSpacing(4);
        grid->setColumnStretch(1, 1);
        int row = 0;
        for (const auto &[key, value] : properties) {
            auto *k = new QLabel(key, box);
            k->setFont(TextStyle::scaled(11, QFont::Medium));
            k->setForegroundRole(QPalette::PlaceholderText);
            auto *v = new QLabel(value, box);
            v->setFont(TextStyle::scaled(12));
            v->setWordWrap(true);
            v->setToolTip(value);
            // With an ignored width, a long value without a place to break cannot force the grid
            // wider than the form, where it would be out of reach with sideways scrolling off.
            v->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            // Caps the value at two lines: a line spacing of 15 gives 2 * 15 + 2 = 32 pixels. The
            // tooltip still has the whole text.
            v->setMaximumHeight(2 * QFontMetrics(v->font()).lineSpacing() + 2);
            grid->addWidget(k, row, 0, Qt::AlignTop);
            grid->addWidget(v, row, 1, Qt::AlignTop);
            ++row;
        }
        m_form->addSection(m_propertiesBlock);
    }
}

ProjectEdit EditProjectSheet::edit() const
{
    ProjectEdit edit;
    ProjectItem &copy = edit.project;
    // Starting from the loaded project carries over what the form cannot change, such as the
    // links, the file and the line.
    copy = m_project;
    copy.title = m_form->titleField()->text();
    copy.description = m_form->notesField()->toPlainText();
    // Compares the texts and not the typing, so notes that were changed and then typed back count
    // as unchanged.
    edit.descriptionChanged = copy.description != m_project.description;
    // Only the id is read from the picker; the area name in the copy is still the loaded one, so
    // areaId is the field that tells of a move.
    copy.areaId = m_form->areaPicker()->currentData().toString();
    copy.isFocus = m_form->focusToggle()->isChecked();
    // The picker keeps a horizon it does not offer until another is chosen.
    const std::optional<int> horizon = m_horizon->horizon();
    if (horizon)
        copy.horizon = *horizon;
    else
        copy.horizon.reset();
    // An unticked toggle clears the date whatever day the picker holds. A date set for the first
    // time takes the clock time of m_created, so a sheet created at 09:15 yields a date at 09:15.
    copy.scheduled = m_form->scheduledToggle()->isChecked()
        ? std::optional<QDateTime>(dayAt(m_form->scheduledPicker()->date(), m_project.scheduled.value_or(m_created)))
        : std::nullopt;
    copy.deadline = m_form->deadlineToggle()->isChecked()
        ? std::optional<QDateTime>(dayAt(m_form->deadlinePicker()->date(), m_project.deadline.value_or(m_created)))
        : std::nullopt;
    // An emptied field removes the key instead of storing an empty value.
    const QString outcome = m_form->outcomeField()->toPlainText();
    if (outcome.isEmpty())
        copy.properties.remove(QStringLiteral("OUTCOME"));
    else
        copy.properties.insert(QStringLiteral("OUTCOME"), outcome);
    // The property repeats the horizon as decimal text, 3 becoming "3". Writing it from the field
    // each time keeps the two from disagreeing.
    if (copy.horizon)
        copy.properties.insert(QStringLiteral("HORIZON"), QString::number(*copy.horizon));
    else
        copy.properties.remove(QStringLiteral("HORIZON"));
    return edit;
}

void EditProjectSheet::save()
{
    // Return in the title field comes here directly, past a disabled Save button, so the
    // conditions of updateState() are tested again.
    if (isBusy() || m_form->titleField()->text().isEmpty())
        return;
    m_reload->hide();
    // Has to come before the signal: a directly connected receiver can answer before the emit
    // returns, and beginning the write afterwards would undo that answer.
    beginWrite();
    // Once told of a clash, a second Save writes the user's values over it.
    const bool overwrite = std::exchange(m_overwriteAllowed, false);
    // The permission to overwrite lasts for one save. The first save sends checkDisk as true, the
    // one after a conflict sends false, and the one after that true again.
    Q_EMIT saveRequested(edit(), !overwrite);
}

void EditProjectSheet::showConflict(const QStringList &fields)
{
    // Holds translation keys and not translated text, so the table is built once while the wording
    // is looked up anew for each conflict.
    static const QHash<QString, QString> names{
        {QStringLiteral("title"), QStringLiteral("projects.titleLabel")},
        {QStringLiteral("focus"), QStringLiteral("areas.focusSetting")},
        {QStringLiteral("notes"), QStringLiteral("projects.notes")},
        {QStringLiteral("deadline"), QStringLiteral("projects.due")},
        {QStringLiteral("scheduled"), QStringLiteral("projects.defer")},
        {QStringLiteral("OUTCOME"), QStringLiteral("projects.outcome")},
        {QStringLiteral("HORIZON"), QStringLiteral("projects.horizon")},
        {QStringLiteral("area"), QStringLiteral("common.area")},
    };
    // A field without an entry, such as some other property, is listed under its raw name rather
    // than left out.
    QStringList shown;
    for (const QString &field : fields)
        shown.append(names.contains(field) ? L::text(names.value(field)) : field);
    m_overwriteAllowed = true;
    // A conflict does not pass through endWrite(), so the busy state is released here. Otherwise
    // save() would return early and the overwrite could not be sent.
    setBusy(false);
    showError(L::format(QStringLiteral("common.changedElsewhere"), {shown.join(QStringLiteral(", "))}));
    m_reload->show();
}

void EditProjectSheet::finishSave(bool ok, const QString &error)
{
    // m_overwriteAllowed was already used up by save(), so a retry after a failed overwrite checks
    // the disk again.
    endWrite(ok, error);
}

void EditProjectSheet::updateState()
{
    m_save->setEnabled(!isBusy() && !m_form->titleField()->text().isEmpty());
}

#include "moc_EditProjectSheet.cpp"
