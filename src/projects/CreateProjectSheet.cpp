/*
 * Builds the sheet, decides when Create may be pressed and turns the fields into a NewProject. A
 * click on Create or Return in the title field leads to create(), which marks the sheet as writing
 * and emits createRequested; finishCreate() later ends that write with its outcome. The title and
 * isBusy() together gate both the button and create() itself.
 */
#include "projects/CreateProjectSheet.h"

#include "base/L.h"
#include "kit/ProjectForm.h"
#include "kit/SheetHeader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// A picked calendar day as a moment: the time of day of `now`, so a day
// picked in any zone reads back as the same day.
QDateTime pickedDay(const QDate &day, const QDateTime &now)
{
    // Picking 14 March at 09:30 gives 14 March 09:30 in local time, not midnight.
    return QDateTime(day, now.time());
}
} // namespace

CreateProjectSheet::CreateProjectSheet(const QList<AreaOption> &areas, QWidget *parent)
    : Sheet(parent)
{
    setObjectName(QStringLiteral("createProjectSheet"));
    setWindowTitle(L::text(QStringLiteral("projects.createProject")));
    setMinimumSize(420, 440);
    resize(480, 520);

    QVBoxLayout *column = Sheet::column(this);
    column->addWidget(new SheetHeader(nullptr, windowTitle(), this));
    auto *body = new QWidget(this);
    QVBoxLayout *layout = Sheet::addScrollingForm(column, body);
    m_form = new ProjectForm(ProjectForm::Part::dates, body);
    QList<ProjectForm::AreaChoice> choices;
    for (const AreaOption &area : areas)
        choices.append({area.id, area.name, area.icon});
    m_form->setAreas(choices, L::text(QStringLiteral("projects.noneProjectsRoot")));
    m_form->selectArea(QString());
    layout->addWidget(m_form);
    layout->addStretch(1);

    QHBoxLayout *footer = Sheet::addFooterRow(column);
    addErrorLine(footer, QStringLiteral("createError"));
    m_create = addButtons(footer, L::text(QStringLiteral("common.create")), QStringLiteral("confirmCreate"),
                          QStringLiteral("cancelCreate"));

    connect(m_create, &QPushButton::clicked, this, &CreateProjectSheet::create);
    connect(m_form->titleField(), &QLineEdit::textChanged, this, &CreateProjectSheet::updateState);
    // Return reaches create() even while the button is disabled, which is why create() tests the
    // same conditions again.
    connect(m_form->titleField(), &QLineEdit::returnPressed, this, &CreateProjectSheet::create);
    // No textChanged has come yet, so the button's first state has to be set by hand: disabled,
    // while the title is empty.
    updateState();
    m_form->titleField()->setFocus();
}

NewProject CreateProjectSheet::newProject() const
{
    // The clock is read once for both dates, so a project scheduled and due on the same day gets
    // two equal moments.
    const QDateTime now = QDateTime::currentDateTime();
    NewProject project;
    project.title = m_form->titleField()->text();
    project.description = m_form->outcomeField()->toPlainText();
    project.areaId = m_form->areaPicker()->currentData().toString();
    // A picker holds a date even when its toggle is off; that date is then ignored and the field
    // keeps its default.
    if (m_form->scheduledToggle()->isChecked())
        project.scheduled = pickedDay(m_form->scheduledPicker()->date(), now);
    if (m_form->deadlineToggle()->isChecked())
        project.deadline = pickedDay(m_form->deadlinePicker()->date(), now);
    return project;
}

void CreateProjectSheet::create()
{
    if (isBusy() || m_form->titleField()->text().isEmpty())
        return;
    // Comes before the signal because a directly connected slot may call finishCreate() before the
    // emit returns, and endWrite() must find the write begun.
    beginWrite();
    Q_EMIT createRequested(newProject());
}

void CreateProjectSheet::finishCreate(bool ok, const QString &error)
{
    endWrite(ok, error);
}

void CreateProjectSheet::updateState()
{
    m_create->setEnabled(!isBusy() && !m_form->titleField()->text().isEmpty());
}

#include "moc_CreateProjectSheet.cpp"
