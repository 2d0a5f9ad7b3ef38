/*
 * Joins the areas list on the left to the chosen area's dashboard on the right. The view model
 * loads or reorders the areas and emits changed; areasChanged copies them to the list model,
 * settles the selection and lets showDetail pick the detail page. The selection is held as an id
 * in m_selectedId, so it survives rows moving. Data changes, a returning halvornd, Refresh and a
 * saved area all lead back to loadAreas.
 */
#include "areas/AreasView.h"

#include "areas/AreaDashboard.h"
#include "areas/AreaDashboardViewModel.h"
#include "areas/AreaListModel.h"
#include "areas/AreaSelectorDelegate.h"
#include "areas/AreaSidebarList.h"
#include "areas/AreasViewModel.h"
#include "base/L.h"
#include "data/GTDChangeInfo.h"
#include "home/AppState.h"
#include "kit/NamedColor.h"
#include "kit/PageHeader.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/WorkspacePicker.h"
#include "platform/Dispatch.h"
#include "platform/Notification.h"
#include "platform/NotificationCenter.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Whether a dashboard shows what the new record holds (counts aside).
bool sameDashboardArea(const AreaInfo &a, const AreaInfo &b)
{
    // A difference in one of these fields makes showDetail build a new dashboard; a change in
    // other fields only passes through setArea. A field the dashboard can take in only when built
    // belongs in this list.
    return a.id == b.id && a.name == b.name && a.icon == b.icon && a.description == b.description
           && a.calendars == b.calendars;
}

} // namespace

AreasView::AreasView(QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new AreasViewModel(this))
    , m_model(new AreaListModel(this))
{
    setObjectName(QStringLiteral("areasView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);
    QWidget *sidebar = buildSidebar();
    sidebar->setMinimumWidth(170);
    sidebar->setMaximumWidth(280);
    m_splitter->addWidget(sidebar);
    m_detail = new QStackedWidget(m_splitter);
    m_placeholder = buildPlaceholder();
    m_detail->addWidget(m_placeholder);
    m_splitter->addWidget(m_detail);
    // Only the detail side takes up extra width when the window grows.
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({190, 1000});
    layout->addWidget(m_splitter, 1);

    connect(m_viewModel, &AreasViewModel::changed, this, &AreasView::areasChanged);
    connect(m_viewModel, &AreasViewModel::reorderFailed, this, [this](const QString &error) {
        m_error->setText(L::format(QStringLiteral("areas.reorderFailed"), {error}));
        m_error->show();
    });
    connect(m_model, &AreaListModel::moveRequested, this, &AreasView::reorderArea);

    // Changes made anywhere reach the list through the change notification;
    // a burst reloads once.
    auto *debounce = new QTimer(this);
    // Starting a running timer restarts it, so the load comes 250 ms after the last change, not
    // after the first.
    debounce->setSingleShot(true);
    debounce->setInterval(250);
    connect(debounce, &QTimer::timeout, this, [this] { m_viewModel->loadAreas(false); });
    QPointer<QTimer> timer(debounce);
    // The timer is started only through runOnMain, because a QTimer must be started on its own
    // thread. The guarded pointer is tested again there, since the page and its timer may be gone
    // by then.
    NotificationCenter::instance().observe(gtdDataDidChange, this, [timer](const Notification &) {
        runOnMain(timer, [timer] {
            if (timer)
                timer->start();
        });
    });
    // While halvornd does not answer, the application's counts are asked
    // again every few seconds; their first answer means it is back, and a
    // list it did not give is asked for again.
    connect(&AppState::shared(), &AppState::loadFinished, this, [this] {
        // A failed load leaves the list empty, so the retry sets isLoading. That keeps further
        // count answers from starting a second retry while the first still runs.
        if (AppState::shared().metricsKnown() && m_viewModel->loadFailed() && !m_viewModel->isLoading())
            refresh();
    });
}

QWidget *AreasView::buildHeader()
{
    // The page's title, and at its right the workspace, the weeks the
    // statistics cover and Refresh.
    auto *header = new PageHeader(L::Nav::areas(), this);
    header->titleLabel()->setObjectName(QStringLiteral("areasTitle"));
    header->addTrailing(new WorkspacePicker(header));

    m_weeks = new QToolButton(header);
    m_weeks->setObjectName(QStringLiteral("areasWeeksMenu"));
    m_weeks->setAutoRaise(true);
    m_weeks->setPopupMode(QToolButton::InstantPopup);
    m_weeks->setFont(TextStyle::scaled(12));
    // Has to agree with the initial value of m_statsWeeks; after that setStatsWeeks keeps the two
    // together.
    m_weeks->setText(L::format(QStringLiteral("areas.weeksShort"), {4}));
    auto *menu = new QMenu(m_weeks);
    for (int weeks : {1, 2, 4, 8, 12}) {
        QAction *action = menu->addAction(L::format(QStringLiteral("areas.weeksShort"), {weeks}));
        connect(action, &QAction::triggered, this, [this, weeks] { setStatsWeeks(weeks); });
    }
    m_weeks->setMenu(menu);
    header->addTrailing(m_weeks);

    auto *refresh = new QToolButton(header);
    refresh->setObjectName(QStringLiteral("areasRefresh"));
    refresh->setAccessibleName(L::text(QStringLiteral("common.refresh")));
    refresh->setToolTip(L::text(QStringLiteral("common.refresh")));
    refresh->setAutoRaise(true);
    refresh->setIcon(
        QIcon(SymbolIcon::pixmap(QStringLiteral("arrow.clockwise"), NamedColor::secondary(), 14, devicePixelRatioF())));
    connect(refresh, &QToolButton::clicked, this, &AreasView::refresh);
    header->addTrailing(refresh);
    return header;
}

QWidget *AreasView::buildSidebar()
{
    auto *sidebar = new QWidget(this);
    sidebar->setObjectName(QStringLiteral("areasSidebar"));
    auto *column = new QVBoxLayout(sidebar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_list = new AreaSidebarList(sidebar);
    m_list->setObjectName(QStringLiteral("areasList"));
    m_list->setAccessibleName(L::text(QStringLiteral("nav.areas")));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new AreaSelectorDelegate(m_list));
    // The row is turned into an id at once, because a reload or a reorder can give the row to
    // another area.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid())
            selectArea(m_model->areas().at(index.row()).id);
    });
    column->addWidget(m_list, 1);

    m_error = new QLabel(sidebar);
    m_error->setObjectName(QStringLiteral("areasError"));
    m_error->setWordWrap(true);
    m_error->setContentsMargins(12, 6, 12, 6);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(NamedColor::red().name()));
    // Stays hidden until reorderFailed fills it, and reorderArea hides it again at the next
    // attempt.
    m_error->hide();
    column->addWidget(m_error);
    return sidebar;
}

QWidget *AreasView::buildPlaceholder()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("areasPlaceholder"));
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    auto *glyph = new QLabel(page);
    glyph->setAlignment(Qt::AlignCenter);
    glyph->setPixmap(SymbolIcon::pixmap(QStringLiteral("square.stack.3d.up"), NamedColor::secondary(), 48,
                                        devicePixelRatioF()));
    column->addWidget(glyph);
    column->addSpacing(16);
    auto *text = new QLabel(L::Areas::selectAnArea(), page);
    text->setObjectName(QStringLiteral("areasSelectAnArea"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    // Kept because areasChanged swaps the wording between the invitation to choose and the load
    // failure.
    m_placeholderText = text;
    text->setFont(TextStyle::scaled(20, QFont::DemiBold));
    text->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(text);
    column->addStretch(1);
    return page;
}

void AreasView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show starts a load; later ones rely on the change notification to keep the
    // list current.
    if (m_loadedOnce)
        return;
    m_loadedOnce = true;
    m_viewModel->loadAreas(false);
}

void AreasView::areasChanged()
{
    // The model must have the new rows before showDetail runs, as that looks the selected id up in
    // it. One load can bring this call twice: first with the list, then with the unread counts.
    m_model->setAreas(m_viewModel->areas());
    // Only a null id picks the first area. The id of an area that has vanished is not null, so it
    // stays and showDetail falls back to the placeholder.
    if (m_selectedId.isNull() && !m_viewModel->areas().isEmpty())
        m_selectedId = m_viewModel->areas().first().id;
    m_model->setSelectedId(m_selectedId);
    // A list halvornd did not give is not an empty one: the page says so
    // where the choice of an area would be asked for.
    const bool failed = m_viewModel->loadFailed() && m_viewModel->areas().isEmpty();
    m_placeholderText->setText(failed ? L::Areas::listLoadFailed() : L::Areas::selectAnArea());
    // The badges beside the page are not shown as known either, and their
    // counts are asked for again until halvornd answers.
    if (m_viewModel->loadFailed())
        AppState::shared().halvorndUnanswered();
    showDetail();
}

void AreasView::selectArea(const QString &id)
{
    m_selectedId = id;
    m_model->setSelectedId(id);
    showDetail();
}

// Brings the detail side in line with m_selectedId. An id without a row gives the placeholder, an
// area with the same shown fields keeps its dashboard and that dashboard's state, and anything
// else gets a new dashboard.
void AreasView::showDetail()
{
    const int row = m_model->rowOf(m_selectedId);
    if (m_selectedId.isNull() || row < 0) {
        if (m_dashboard) {
            m_detail->removeWidget(m_dashboard);
            // removeWidget does not delete the page. Deleting later keeps a dashboard alive while
            // its own code may still be on the call stack, and clearing the pointer stops it from
            // being used meanwhile.
            m_dashboard->deleteLater();
            m_dashboard = nullptr;
        }
        m_detail->setCurrentWidget(m_placeholder);
        return;
    }
    const AreaInfo &area = m_model->areas().at(row);
    if (m_dashboard && sameDashboardArea(m_dashboard->area(), area)) {
        m_dashboard->setArea(area); // its focus may have changed
        m_detail->setCurrentWidget(m_dashboard);
        return;
    }
    if (m_dashboard) {
        m_detail->removeWidget(m_dashboard);
        m_dashboard->deleteLater();
        m_dashboard = nullptr;
    }
    // Built with the current number of weeks, so that choice carries over from one area to the
    // next.
    m_dashboard = new AreaDashboard(area, m_statsWeeks, m_detail);
    // A rename can change the id. The new one is stored before the load, so that when the list
    // arrives areasChanged finds the renamed area rather than a missing one.
    connect(m_dashboard, &AreaDashboard::areaSaved, this, [this](const QString &newId) {
        m_selectedId = newId;
        m_viewModel->loadAreas(false);
    });
    connect(m_dashboard, &AreaDashboard::refreshRequested, this, &AreasView::refresh);
    m_detail->addWidget(m_dashboard);
    m_detail->setCurrentWidget(m_dashboard);
}

void AreasView::refresh()
{
    m_viewModel->loadAreas(false);
    // The shown dashboard reloads too, so one whose load failed fills once
    // halvornd answers again. A load already under way is not doubled: its
    // answer is as new as this one's would be.
    if (m_dashboard && !m_dashboard->viewModel()->isLoading())
        m_dashboard->reload();
}

void AreasView::setStatsWeeks(int weeks)
{
    // Remembered even when no dashboard is shown, for the next one showDetail builds.
    m_statsWeeks = weeks;
    m_weeks->setText(L::format(QStringLiteral("areas.weeksShort"), {weeks}));
    if (m_dashboard)
        m_dashboard->setStatsWeeks(weeks);
}

bool AreasView::reorderArea(const QString &fromId, const QString &toId)
{
    // Clears the message of an earlier attempt. The result only says whether a move was started; a
    // failure to store it arrives later through reorderFailed.
    m_error->hide();
    return m_viewModel->reorderArea(fromId, toId);
}

#include "moc_AreasView.cpp"
