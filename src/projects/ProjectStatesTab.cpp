/*
 * Shows a project's task figures as a row of counts above the state bar. Data enters through
 * setTasks alone: it has ProjectTimeline::summary count the list, writes the results into the
 * labels and passes the same list on to the bar, so that both describe the same tasks. summaryText
 * reads the figures back from the labels, so it reports what the last setTasks left there.
 */
#include "projects/ProjectStatesTab.h"

#include "base/L.h"
#include "kit/NamedColor.h"
#include "kit/ReadableLabel.h"
#include "kit/TextStyle.h"
#include "projects/ProjectStateBar.h"
#include "projects/ProjectTimeline.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QLabel *statesCount(const QString &name, const QColor &color, QWidget *parent)
{
    // The state's colour as far as it reads on the page (a light green or
    // orange does not).
    auto *label = new ReadableLabel(QString(), color, parent);
    label->setObjectName(name);
    label->setFont(TextStyle::scaled(13, QFont::Medium));
    return label;
}
} // namespace

ProjectStatesTab::ProjectStatesTab(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("projectStatesTab"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_done = new QLabel(this);
    m_done->setObjectName(QStringLiteral("statesDone"));
    m_done->setFont(TextStyle::scaled(13));
    m_done->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(m_done);
    m_next = statesCount(QStringLiteral("statesNext"), NamedColor::green(), this);
    m_waiting = statesCount(QStringLiteral("statesWaiting"), NamedColor::orange(), this);
    m_overdue = statesCount(QStringLiteral("statesOverdue"), NamedColor::red(), this);
    row->addWidget(m_next);
    row->addWidget(m_waiting);
    row->addWidget(m_overdue);
    row->addStretch(1);
    layout->addLayout(row);
    m_bar = new ProjectStateBar(this);
    layout->addWidget(m_bar);
    // Comes last because setTasks writes to the four labels and the bar, which must exist by then.
    // It gives the done label its text for zero tasks and hides the other three counts.
    setTasks({});
}

void ProjectStatesTab::setTasks(const QList<ProjectTask> &tasks)
{
    const auto s = ProjectTimeline::summary(tasks, QDateTime::currentDateTime());
    m_done->setText(L::format(QStringLiteral("projects.doneOfTotal"), {s.done, s.total}));
    m_next->setText(QStringLiteral("\u26A1 %1").arg(s.next));
    m_next->setVisible(s.next >= 1);
    m_waiting->setText(QStringLiteral("\u23F3 %1").arg(s.waiting));
    m_waiting->setVisible(s.waiting >= 1);
    m_overdue->setText(QStringLiteral("\U0001F6A8 %1").arg(s.overdue));
    m_overdue->setVisible(s.overdue >= 1);
    m_bar->setTasks(tasks);
}

QString ProjectStatesTab::summaryText() const
{
    QStringList parts{m_done->text()};
    for (QLabel *label : {m_next, m_waiting, m_overdue}) {
        // isHidden tells whether setTasks hid the label itself; isVisible would also be false
        // while the tab is not on screen. With next 2, waiting 0 and overdue 1, the waiting part
        // is left out.
        if (!label->isHidden())
            parts << label->text();
    }
    return parts.join(QStringLiteral("  "));
}

#include "moc_ProjectStatesTab.cpp"
