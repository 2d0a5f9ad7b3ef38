#include "projects/CreateProjectSheet.h"

#include "base/L.h"
#include "kit/NamedColor.h"
#include "kit/ProjectForm.h"
#include "kit/TextStyle.h"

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
    return QDateTime(day, now.time());
}
} // namespace

CreateProjectSheet::CreateProjectSheet(const QList<AreaOption> &areas, QWidget *parent)
    : Sheet(parent)
{
    setObjectName(QStringLiteral("createProjectSheet"));
    setWindowTitle(L::text(QStringLiteral("projects.createProject")));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(420, 440);
    resize(480, 520);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    auto *heading = new QLabel(L::text(QStringLiteral("projects.createProject")), this);
    heading->setFont(TextStyle::scaled(17, QFont::DemiBold));
    layout->addWidget(heading);

    m_form = new ProjectForm(ProjectForm::Part::dates, this);
    QList<ProjectForm::AreaChoice> choices;
    for (const AreaOption &area : areas)
        choices.append({area.id, area.name, area.icon});
    m_form->setAreas(choices, L::text(QStringLiteral("projects.noneProjectsRoot")));
    m_form->selectArea(QString());
    layout->addWidget(m_form);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("createError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: %1").arg(NamedColor::red().name()));
    m_error->hide();
    layout->addWidget(m_error);
    layout->addStretch(1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(L::text(QStringLiteral("common.cancel")), this);
    m_cancel->setObjectName(QStringLiteral("cancelCreate"));
    m_create = new QPushButton(L::text(QStringLiteral("common.create")), this);
    m_create->setObjectName(QStringLiteral("confirmCreate"));
    m_create->setDefault(true);
    m_create->setAutoDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_create);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_create, &QPushButton::clicked, this, &CreateProjectSheet::create);
    connect(m_form->titleField(), &QLineEdit::textChanged, this, &CreateProjectSheet::updateEnabled);
    connect(m_form->titleField(), &QLineEdit::returnPressed, this, &CreateProjectSheet::create);
    updateEnabled();
    m_form->titleField()->setFocus();
}

NewProject CreateProjectSheet::newProject() const
{
    const QDateTime now = QDateTime::currentDateTime();
    NewProject project;
    project.title = m_form->titleField()->text();
    project.description = m_form->outcomeField()->toPlainText();
    project.areaId = m_form->areaPicker()->currentData().toString();
    if (m_form->scheduledToggle()->isChecked())
        project.scheduled = pickedDay(m_form->scheduledPicker()->date(), now);
    if (m_form->deadlineToggle()->isChecked())
        project.deadline = pickedDay(m_form->deadlinePicker()->date(), now);
    return project;
}

void CreateProjectSheet::create()
{
    if (m_busy || m_form->titleField()->text().isEmpty())
        return;
    m_busy = true;
    m_error->hide();
    updateEnabled();
    Q_EMIT createRequested(newProject());
}

void CreateProjectSheet::finishCreate(bool ok, const QString &error)
{
    m_busy = false;
    updateEnabled();
    if (ok) {
        accept();
        return;
    }
    m_error->setText(error);
    m_error->show();
}

void CreateProjectSheet::updateEnabled()
{
    m_create->setEnabled(!m_busy && !m_form->titleField()->text().isEmpty());
}

#include "moc_CreateProjectSheet.cpp"
