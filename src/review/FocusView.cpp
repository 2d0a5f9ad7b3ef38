/*
 * Runs the focus page by connecting the view model, the rows model and the delegate. Showing the
 * page, the refresh button or a data change notification calls load(); the view model's changed
 * signal leads to refresh(), which picks the loading, list or empty state and hands new content to
 * the rows model. Clicks travel the other way: the delegate emits a row number, which is resolved
 * through the rows model and passed to the view model or used to fold a section. Folding is the
 * one thing the page stores itself, in Defaults.
 */
#include "review/FocusView.h"

#include "base/AppNotifications.h"
#include "base/L.h"
#include "data/GTDOps.h"
#include "home/HomeStyle.h"
#include "kit/ListPageBody.h"
#include "kit/PageHeader.h"
#include "kit/FontScaleManager.h"
#include "kit/NamedColor.h"
#include "kit/TaskContextMenu.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "review/FocusRowDelegate.h"
#include "review/FocusRowsModel.h"
#include "review/FocusViewModel.h"
#include "review/ReviewPaint.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
bool focusSectionDefault(const char *key)
{
    // A section that was never folded has no stored value and starts open.
    return Defaults::standard().boolean(QString::fromLatin1(key)).value_or(true);
}
} // namespace

FocusView::FocusView(QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new FocusViewModel(this))
    , m_rows(new FocusRowsModel(this))
{
    setObjectName(QStringLiteral("FocusView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new PageHeader(L::Focus::title(), this, PageHeader::Subtitle::shown);
    m_title = header->titleLabel();
    m_title->setObjectName(QStringLiteral("focusTitle"));
    m_subtitle = header->subtitleLabel();
    m_subtitle->setObjectName(QStringLiteral("focusSubtitle"));
    m_refresh = header->addRefresh(QStringLiteral("focusRefresh"));
    layout->addWidget(header);

    m_body = new ListPageBody(QStringLiteral("focus"), this);
    m_list = m_body->list();
    m_list->setAccessibleName(L::Focus::title());
    m_list->setContentsMargins(20, 12, 20, 12);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setModel(m_rows);
    m_delegate = new FocusRowDelegate(m_list);
    m_list->setItemDelegate(m_delegate);
    m_body->emptyTitle()->setText(L::Focus::noFocusItems());
    m_body->emptyText()->setText(L::Focus::markAsFocusHint());
    layout->addWidget(m_body, 1);

    // Restored before any content arrives, so a folded section does not show its rows first.
    m_rows->setSectionsExpanded(focusSectionDefault(areasExpandedKey), focusSectionDefault(tasksExpandedKey));

    connect(m_refresh, &QToolButton::clicked, m_viewModel, &FocusViewModel::load);
    connect(m_viewModel, &FocusViewModel::changed, this, &FocusView::refresh);
    connect(m_viewModel, &FocusViewModel::changeFailed, this, [this](const QString &message) {
        m_body->setNotice(message);
    });
    connect(m_delegate, &FocusRowDelegate::sectionToggled, this, &FocusView::toggleSection);
    connect(m_delegate, &FocusRowDelegate::projectToggled, this,
            [this](int row) { m_rows->toggleProject(m_rows->projectOf(m_rows->row(row)).id); });
    connect(m_delegate, &FocusRowDelegate::projectFocusClicked, this, [this](int row) {
        // A new action clears the message of an earlier one, so a notice shown afterwards belongs
        // to this click.
        m_body->setNotice({});
        m_viewModel->toggleProjectFocus(m_rows->projectOf(m_rows->row(row)));
    });
    connect(m_delegate, &FocusRowDelegate::taskCompleteClicked, this, [this](int row) {
        m_body->setNotice({});
        m_viewModel->toggleTaskComplete(m_rows->taskOf(m_rows->row(row)));
    });
    connect(m_delegate, &FocusRowDelegate::taskFocusClicked, this, [this](int row) {
        m_body->setNotice({});
        m_viewModel->toggleTaskFocus(m_rows->taskOf(m_rows->row(row)));
    });
    connect(m_list, &QListView::doubleClicked, this, [this](const QModelIndex &index) {
        if (!index.isValid())
            return;
        // Double clicks open tasks only; section, area and project rows have no file to open from
        // here.
        const auto kind = m_rows->row(index.row()).kind;
        if (kind == FocusRowsModel::Kind::projectTask || kind == FocusRowsModel::Kind::focusTask)
            openTask(index.row());
    });
    connect(m_list, &QListView::customContextMenuRequested, this, &FocusView::showContextMenu);

    // Changes made elsewhere reach this page as one reload.
    m_reloadTimer = new QTimer(this);
    m_reloadTimer->setSingleShot(true);
    m_reloadTimer->setInterval(300);
    // A hidden page skips the reload, since showEvent() loads again when it is next shown.
    connect(m_reloadTimer, &QTimer::timeout, this, [this] {
        if (isVisible())
            m_viewModel->load();
    });
    NotificationCenter::instance().observe(AppNotifications::gtdDataDidChange, this, [this](const Notification &) {
        // start() on a running timer begins its 300 ms anew: changes at 0, 100 and 200 ms lead to
        // one load at 500 ms. A QTimer may only be started from its own thread, hence the detour
        // through runOnMain().
        runOnMain(this, [this] { m_reloadTimer->start(); });
    });
    connect(&FontScaleManager::shared(), &FontScaleManager::scaleChanged, this, &FocusView::restyle);
    // The view model has sent no signal yet, so the first styling and the first page state are set
    // by hand.
    restyle();
    refresh();
}

QString FocusView::errorText() const
{
    return m_body->noticeText();
}

bool FocusView::showsEmptyState() const
{
    return m_body->showsEmpty();
}

void FocusView::refresh()
{
    // "1 project", "2 projects": the counts in the singular for one; none
    // until a load has given them, none after a load that failed.
    const bool known = m_viewModel->publishedLoads() > 0 && !m_viewModel->loadFailed();
    // One task has its own text because the general count text is not used for the singular.
    const qint64 tasks = m_viewModel->totalTasks();
    m_subtitle->setText(known ? L::Projects::projectCount(m_viewModel->totalProjects()) + QStringLiteral(" · ")
                                    + (tasks == 1 ? L::text(QStringLiteral("tasks.oneTask")) : L::Tasks::count(tasks))
                              : QString());
    m_refresh->setEnabled(!m_viewModel->isLoading());
    // The rows model keeps its content while loading, so the earlier rows are still there if the
    // load fails.
    if (m_viewModel->isLoading()) {
        m_body->showLoading();
        return;
    }
    // A failed load says so above what the page last had; it is never shown
    // as "no focus items".
    if (m_viewModel->loadFailed()) {
        m_body->setNotice(L::Focus::loadFailed());
        m_body->showList();
        return;
    }
    // Only the load message is taken back after a successful load. A notice from changeFailed has
    // a different text and survives the reload that may follow it.
    if (m_body->noticeText() == L::Focus::loadFailed())
        m_body->setNotice({});
    // Replaces all rows, so row numbers taken before this call no longer hold.
    m_rows->setContent(m_viewModel->focusAreas(), m_viewModel->focusTasks());
    const bool empty = m_viewModel->focusAreas().isEmpty() && m_viewModel->focusTasks().isEmpty();
    if (empty)
        m_body->showEmpty();
    else
        m_body->showList();
}

void FocusView::toggleSection(int row)
{
    // The kind is copied into a bool first, because setSectionsExpanded() below rebuilds the list
    // that row() refers into. The section that was not clicked keeps its state.
    const bool areas = m_rows->row(row).kind == FocusRowsModel::Kind::areasSection;
    const bool areasOpen = areas ? !m_rows->areasExpanded() : m_rows->areasExpanded();
    const bool tasksOpen = areas ? m_rows->tasksExpanded() : !m_rows->tasksExpanded();
    // Only the clicked section is written, so the other one's stored value, or its absence, stays
    // as it was.
    Defaults::standard().setValue(QString::fromLatin1(areas ? areasExpandedKey : tasksExpandedKey),
                                  areas ? areasOpen : tasksOpen);
    m_rows->setSectionsExpanded(areasOpen, tasksOpen);
}

void FocusView::openTask(int row)
{
    const FocusTaskData &task = m_rows->taskOf(m_rows->row(row));
    // A task without a file has no place to open, and the double click then does nothing.
    if (!task.file.isEmpty())
        GTDOps::shared().openInEditor(task.file, task.line);
}

void FocusView::showContextMenu(const QPoint &pos)
{
    // The position is in viewport coordinates, as indexAt() expects; the same viewport maps it to
    // the screen for the menu below.
    const QModelIndex index = m_list->indexAt(pos);
    if (!index.isValid())
        return;
    const FocusRowsModel::Row &row = m_rows->row(index.row());
    if (row.kind != FocusRowsModel::Kind::projectTask && row.kind != FocusRowsModel::Kind::focusTask)
        return;
    // A copy, not a reference: popup() returns at once, and a reload can replace the rows while
    // the menu is still open. The callbacks keep this copy for the same reason.
    const FocusTaskData task = m_rows->taskOf(row);
    TaskMenuData data;
    data.id = task.id;
    data.title = task.title;
    data.state = task.state;
    data.file = task.file;
    data.line = task.line;
    data.isFocus = true;
    TaskContextMenuCallbacks callbacks;
    callbacks.onComplete = [this, task] { m_viewModel->toggleTaskComplete(task); };
    callbacks.onRefresh = [this] { m_viewModel->load(); };
    QMenu *menu = TaskContextMenu::build(data, callbacks, m_list);
    menu->popup(m_list->viewport()->mapToGlobal(pos));
}

void FocusView::restyle()
{
    const QColor secondary = HomeStyle::secondary(this);
    ReviewPaint::styleSymbolButton(m_refresh, QStringLiteral("arrow.clockwise"), secondary,
                                   qRound(FontScaleManager::shared().scaled(16)));
    ReviewPaint::styleListPageBody(m_body, QStringLiteral("star"), secondary);
    // The delegate asks for colours and fonts at each paint, so a repaint is enough for the rows
    // to take on the new ones.
    m_list->viewport()->update();
}

void FocusView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each time the page is shown it is styled and loaded again, which picks up changes that the
    // timer skipped while it was hidden.
    restyle();
    m_viewModel->load();
}

void FocusView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A palette change can arrive during construction, before the body that restyle() works on has
    // been made.
    if (event->type() == QEvent::PaletteChange && m_body)
        restyle();
}

#include "moc_FocusView.cpp"
