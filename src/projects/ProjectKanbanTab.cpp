/*
 * Builds a project's task tab: a header row over a board that gives way to a one-line message when
 * there is nothing to show. setTasks() and setFilter() store their input and end in refresh(),
 * which derives the texts, check marks and visibility from the stored tasks, flags and filter. The
 * tasks go to the board unfiltered, so the filter affects the header alone. A quick-add click
 * leaves as a signal, while the refresh callback is handed on to the board.
 */
#include "projects/ProjectKanbanTab.h"

#include "base/L.h"
#include "kit/Contrast.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "projects/ProjectKanbanBoard.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QToolButton>
#include <QVBoxLayout>

ProjectKanbanTab::ProjectKanbanTab(const QString &projectId, const QString &areaId, std::function<void()> onRefresh,
                                   QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("projectKanbanTab"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(L::text(QStringLiteral("projects.tasks")), this);
    title->setFont(TextStyle::scaled(17, QFont::DemiBold));
    header->addWidget(title);
    m_filterButton = new QToolButton(this);
    m_filterButton->setObjectName(QStringLiteral("projectTaskFilter"));
    m_filterButton->setPopupMode(QToolButton::InstantPopup);
    m_filterButton->setAutoRaise(true);
    m_filterButton->setFont(TextStyle::scaled(11));
    auto *menu = new QMenu(m_filterButton);
    for (ProjectTaskFilter filter : ProjectTaskFilters::allCases()) {
        // The lambda takes its own copy of the filter, since the loop variable is gone by the time
        // the menu is used.
        QAction *action = menu->addAction(ProjectTaskFilters::title(filter), this, [this, filter] { setFilter(filter); });
        // Qt flips a checkable action's mark before it reports the click, so picking the current
        // filter again would clear its mark. refresh() sets the marks anew from the data stored
        // below.
        action->setCheckable(true);
        action->setData(int(filter));
    }
    m_filterButton->setMenu(menu);
    header->addWidget(m_filterButton);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("projectTaskCount"));
    m_count->setFont(TextStyle::scaled(11));
    m_count->setForegroundRole(QPalette::PlaceholderText);
    header->addWidget(m_count);
    header->addStretch(1);
    m_quickAdd = new QToolButton(this);
    m_quickAdd->setObjectName(QStringLiteral("projectQuickAdd"));
    m_quickAdd->setIcon(SymbolIcon::icon(QStringLiteral("plus")));
    m_quickAdd->setToolTip(L::text(QStringLiteral("contextMenu.quickAddTask")));
    m_quickAdd->setAccessibleName(L::text(QStringLiteral("contextMenu.quickAddTask")));
    header->addWidget(m_quickAdd);
    m_spinner = new QProgressBar(this);
    // An equal minimum and maximum turn the bar into a busy indicator with no percentage.
    m_spinner->setRange(0, 0);
    m_spinner->setFixedSize(60, 6);
    m_spinner->setTextVisible(false);
    m_spinner->hide();
    header->addWidget(m_spinner);
    layout->addLayout(header);

    m_board = new ProjectKanbanBoard(projectId, areaId, std::move(onRefresh), this);
    layout->addWidget(m_board, 1);
    m_empty = new QLabel(L::text(QStringLiteral("projects.noTasks")), this);
    m_empty->setObjectName(QStringLiteral("projectNoTasks"));
    m_empty->setFont(TextStyle::scaled(12));
    m_empty->setForegroundRole(QPalette::PlaceholderText);
    m_empty->setContentsMargins(0, 8, 0, 8);
    layout->addWidget(m_empty);

    connect(m_quickAdd, &QToolButton::clicked, this, &ProjectKanbanTab::quickAddRequested);
    // Must come last, as refresh() uses the widgets made above. With no tasks and no load running
    // yet, the tab starts with the "no tasks" line and the count "(0/0)".
    refresh();
}

void ProjectKanbanTab::setTasks(const QList<ProjectTask> &tasks, bool loading, bool failed)
{
    m_tasks = tasks;
    m_loading = loading;
    m_failed = failed;
    m_board->setTasks(tasks);
    refresh();
}

void ProjectKanbanTab::setFilter(ProjectTaskFilter filter)
{
    m_filter = filter;
    refresh();
}

// Gives the tasks passing the filter over the total: 3 active ones among 7 give "(3/7)". Under the
// filter "all" both numbers would be equal, so the text is empty.
QString ProjectKanbanTab::countText() const
{
    if (m_filter == ProjectTaskFilter::all)
        return {};
    return QStringLiteral("(%1/%2)").arg(ProjectTaskFilters::filtered(m_filter, m_tasks).size()).arg(m_tasks.size());
}

// Replaces the button's whole style sheet, so nothing of the previous filter's look remains. Both
// variants hide Qt's menu arrow, because refresh() puts its own arrow into the label.
void ProjectKanbanTab::styleFilterButton()
{
    if (m_filter == ProjectTaskFilter::all) {
        m_filterButton->setStyleSheet(QStringLiteral("QToolButton { border-radius: 6px; padding: 4px 8px; "
                                                     "background: rgba(128,128,128,0.15); } QToolButton::menu-indicator { image: none; width: 0; }"));
        return;
    }
    // A narrowed filter shows in blue on a blue tint, the blue as it reads
    // (4.5:1) on the tint over the theme's background.
    const QColor blue(0x00, 0x7a, 0xff);
    QColor tint = blue;
    // The same 20 % is written out in the style sheet below. Change both together, or the text
    // colour is worked out for a background that is not painted.
    tint.setAlphaF(0.2f);
    const QColor text = Contrast::readable(blue, Contrast::over(tint, ThemeAwareView::themeFor(this).background()));
    m_filterButton->setStyleSheet(QStringLiteral("QToolButton { border-radius: 6px; padding: 4px 8px; color: %1; "
                                                 "background: rgba(0,122,255,0.2); } QToolButton::menu-indicator { image: none; width: 0; }")
                                      .arg(text.name()));
}

// The narrowed filter's text colour depends on the theme's background, so a palette change has to
// work it out again. The other header texts need no update here.
void ProjectKanbanTab::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        styleFilterButton();
}

void ProjectKanbanTab::refresh()
{
    m_filterButton->setText(ProjectTaskFilters::title(m_filter) + QStringLiteral(" \u25BE"));
    m_filterButton->setAccessibleName(ProjectTaskFilters::title(m_filter));
    const bool all = m_filter == ProjectTaskFilter::all;
    styleFilterButton();
    for (QAction *action : m_filterButton->menu()->actions())
        action->setChecked(action->data().toInt() == int(m_filter));
    // During a load the board stays up even with no tasks, so the "no tasks" line does not appear
    // before the answer is in.
    const bool showBoard = !m_tasks.isEmpty() || m_loading;
    // Tasks halvornd did not give are not known to be none: no count, and
    // the line says they could not be loaded.
    const bool unknown = m_failed && m_tasks.isEmpty();
    m_count->setText(countText());
    // A failed load that still has earlier tasks keeps its count; it is hidden only when there is
    // nothing to count from.
    m_count->setVisible(!all && !unknown);
    m_spinner->setVisible(m_loading);
    m_board->setVisible(showBoard);
    // The text is set even while the label is hidden, so it is right as soon as the label shows.
    m_empty->setText(unknown ? L::text(QStringLiteral("projects.tasksLoadFailed")) : L::text(QStringLiteral("projects.noTasks")));
    m_empty->setVisible(!showBoard);
}

#include "moc_ProjectKanbanTab.cpp"
