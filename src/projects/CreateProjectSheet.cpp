#include "projects/CreateProjectSheet.h"

#include "base/L.h"
#include "kit/NamedColor.h"
#include "kit/TextStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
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
    setFixedSize(450, 470);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    auto *heading = new QLabel(L::text(QStringLiteral("projects.createProject")), this);
    heading->setFont(TextStyle::scaled(17, QFont::DemiBold));
    layout->addWidget(heading);

    auto *details = new QGroupBox(L::text(QStringLiteral("projects.projectDetails")), this);
    auto *form = new QFormLayout(details);
    m_title = new QLineEdit(details);
    m_title->setObjectName(QStringLiteral("projectTitle"));
    m_title->setAccessibleName(L::text(QStringLiteral("projects.titleLabel")));
    form->addRow(L::text(QStringLiteral("projects.titleLabel")), m_title);
    m_description = new QPlainTextEdit(details);
    m_description->setObjectName(QStringLiteral("projectDescription"));
    m_description->setAccessibleName(L::text(QStringLiteral("projects.descriptionOptional")));
    m_description->setTabChangesFocus(true);
    const int line = QFontMetrics(m_description->font()).lineSpacing();
    m_description->setMinimumHeight(3 * line + 12);
    m_description->setMaximumHeight(6 * line + 12);
    form->addRow(L::text(QStringLiteral("projects.descriptionOptional")), m_description);
    m_area = new QComboBox(details);
    m_area->setObjectName(QStringLiteral("projectArea"));
    m_area->setAccessibleName(L::text(QStringLiteral("projects.areaOfFocus")));
    m_area->addItem(L::text(QStringLiteral("projects.noneProjectsRoot")), QString());
    for (const AreaOption &area : areas)
        m_area->addItem(area.icon + QLatin1Char(' ') + area.name, area.id);
    form->addRow(L::text(QStringLiteral("projects.areaOfFocus")), m_area);
    layout->addWidget(details);

    auto *dates = new QGroupBox(L::text(QStringLiteral("projects.dates")), this);
    auto *dateForm = new QFormLayout(dates);
    const QDate today = QDate::currentDate();
    m_useScheduled = new QCheckBox(L::text(QStringLiteral("projects.scheduledDefer")), dates);
    m_useScheduled->setObjectName(QStringLiteral("useScheduled"));
    m_scheduled = new QDateEdit(today, dates);
    m_scheduled->setObjectName(QStringLiteral("scheduledDate"));
    m_scheduled->setCalendarPopup(true);
    m_scheduled->setAccessibleName(L::text(QStringLiteral("projects.startDate")));
    m_useDeadline = new QCheckBox(L::text(QStringLiteral("projects.deadlineDue")), dates);
    m_useDeadline->setObjectName(QStringLiteral("useDeadline"));
    m_deadline = new QDateEdit(today.addDays(7), dates);
    m_deadline->setObjectName(QStringLiteral("deadlineDate"));
    m_deadline->setCalendarPopup(true);
    m_deadline->setAccessibleName(L::text(QStringLiteral("projects.dueDate")));
    dateForm->addRow(m_useScheduled);
    dateForm->addRow(L::text(QStringLiteral("projects.startDate")), m_scheduled);
    dateForm->addRow(m_useDeadline);
    dateForm->addRow(L::text(QStringLiteral("projects.dueDate")), m_deadline);
    layout->addWidget(dates);
    auto showPickers = [this, dateForm] {
        dateForm->setRowVisible(m_scheduled, m_useScheduled->isChecked());
        dateForm->setRowVisible(m_deadline, m_useDeadline->isChecked());
    };
    showPickers();
    connect(m_useScheduled, &QCheckBox::toggled, this, showPickers);
    connect(m_useDeadline, &QCheckBox::toggled, this, showPickers);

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
    connect(m_title, &QLineEdit::textChanged, this, &CreateProjectSheet::updateEnabled);
    connect(m_title, &QLineEdit::returnPressed, this, &CreateProjectSheet::create);
    updateEnabled();
    m_title->setFocus();
}

NewProject CreateProjectSheet::newProject() const
{
    const QDateTime now = QDateTime::currentDateTime();
    NewProject project;
    project.title = m_title->text();
    project.description = m_description->toPlainText();
    project.areaId = m_area->currentData().toString();
    if (m_useScheduled->isChecked())
        project.scheduled = pickedDay(m_scheduled->date(), now);
    if (m_useDeadline->isChecked())
        project.deadline = pickedDay(m_deadline->date(), now);
    return project;
}

void CreateProjectSheet::create()
{
    if (m_busy || m_title->text().isEmpty())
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
    m_create->setEnabled(!m_busy && !m_title->text().isEmpty());
}

#include "moc_CreateProjectSheet.cpp"
