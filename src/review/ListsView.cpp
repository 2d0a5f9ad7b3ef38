/*
 * Builds a page with a sidebar and a content stack, and joins both to a view model that loads the
 * counts. A click, the initial list or a target held by AppState ends in selectList(), which marks
 * the row and puts a newly built screen in place of the last one. Counts take another path:
 * showing the page, the refresh button or a data change starts a load, and each change the view
 * model signals runs refreshCounts(). The widgets must exist before signals are connected, styles
 * applied or counts shown.
 */
#include "review/ListsView.h"

#include "base/L.h"
#include "data/GTDChangeInfo.h"
#include "home/AppState.h"
#include "home/HomeStyle.h"
#include "kit/PageHeader.h"
#include "kit/FontScaleManager.h"
#include "kit/NamedColor.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "review/AgendaView.h"
#include "review/ListTypeRowDelegate.h"
#include "review/ListsSidebarModel.h"
#include "review/ListsViewModel.h"
#include "review/ReviewPaint.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The factory lives in a function so that it is built on first use: it can be set before any page
// exists, whatever the order in which static objects are initialised. The page reads it anew for
// each list it opens.
ListsView::TasksFactory &listsTasksFactory()
{
    static ListsView::TasksFactory factory;
    return factory;
}

ListsView::ProjectsFactory &listsProjectsFactory()
{
    static ListsView::ProjectsFactory factory;
    return factory;
}

// The page comes back without a parent; the stack it is added to takes ownership.
QWidget *listsUnavailable(GTDListType type)
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("listUnavailable-") + GTDLists::targetKey(type));
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(L::Lists::unavailable(), page);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label);
    return page;
}
} // namespace

void ListsView::setTasksFactory(TasksFactory factory)
{
    listsTasksFactory() = std::move(factory);
}

void ListsView::setProjectsFactory(ProjectsFactory factory)
{
    listsProjectsFactory() = std::move(factory);
}

// Starts from the struct's defaults and sets at most one filter. For example, waitingFor gives the
// state WAITING, no overdue filter and no filter bar, while allTasks gives no filter at all but
// keeps the bar.
ListsTaskPreset ListsView::presetFor(GTDListType type)
{
    ListsTaskPreset preset;
    switch (type) {
    case GTDListType::nextActions: preset.stateFilter = QStringLiteral("NEXT"); break;
    case GTDListType::waitingFor: preset.stateFilter = QStringLiteral("WAITING"); break;
    case GTDListType::somedayMaybe: preset.stateFilter = QStringLiteral("SOMEDAY"); break;
    case GTDListType::overdue: preset.overdueFilter = true; break;
    default: break;
    }
    // The bar is off for each list but allTasks, whatever the switch above chose.
    preset.showFilterBar = type == GTDListType::allTasks;
    return preset;
}

ListsView::ListsView(std::optional<GTDListType> initialList, AppState *appState, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new ListsViewModel(this))
    , m_appState(appState ? appState : &AppState::shared())
    , m_initialList(initialList)
{
    setObjectName(QStringLiteral("ListsView"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    layout->addWidget(splitter);

    QWidget *left = buildSidebar(splitter);
    buildContentArea(splitter);
    // The order gives the sidebar index 0 and the content index 1, which the stretch factor and
    // the sizes below count on. Extra width goes to the content.
    splitter->addWidget(left);
    splitter->addWidget(m_contentStack);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({270, 800});

    connectSignals();
    restyle();
    // Nothing has been loaded yet, so this leaves the figures blank; the first load waits for
    // showEvent().
    refreshCounts();
}

QWidget *ListsView::buildSidebar(QWidget *parent)
{
    auto *left = new QWidget(parent);
    left->setObjectName(QStringLiteral("listsSidebar"));
    left->setMinimumWidth(220);
    left->setMaximumWidth(280);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    auto *header = new PageHeader(L::Nav::lists(), left);
    m_title = header->titleLabel();
    m_title->setObjectName(QStringLiteral("listsTitle"));
    m_refresh = new QToolButton(left);
    m_refresh->setObjectName(QStringLiteral("listsRefresh"));
    m_refresh->setAccessibleName(L::Lists::refreshCounts());
    m_refresh->setToolTip(L::Lists::refreshCounts());
    header->addTrailing(m_refresh);
    leftLayout->addWidget(header);

    m_sidebar = new ListsSidebarModel(this);
    m_sidebarView = new QListView(left);
    m_sidebarView->setObjectName(QStringLiteral("listsSidebarList"));
    m_sidebarView->setAccessibleName(L::Nav::lists());
    m_sidebarView->setFrameShape(QFrame::NoFrame);
    m_sidebarView->setMouseTracking(true);
    m_sidebarView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_sidebarView->setResizeMode(QListView::Adjust);
    // The chosen row is told by the model's SelectedRole, so the view keeps no selection of its
    // own that could differ from it.
    m_sidebarView->setSelectionMode(QAbstractItemView::NoSelection);
    m_sidebarView->setContentsMargins(8, 8, 8, 8);
    m_sidebarView->viewport()->setAutoFillBackground(false);
    m_sidebarView->setModel(m_sidebar);
    m_sidebarView->setItemDelegate(new ListTypeRowDelegate(m_sidebarView));
    leftLayout->addWidget(m_sidebarView, 1);
    leftLayout->addWidget(PageHeader::divider(left));
    leftLayout->addLayout(buildTotals(left));
    return left;
}

QLayout *ListsView::buildTotals(QWidget *left)
{
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(12, 8, 12, 8);
    footer->setSpacing(16);
    // Takes the two label members by reference and fills them in, so that refreshCounts() and
    // restyle() can reach them later.
    auto stat = [left, footer](QLabel *&value, QLabel *&label, const QString &text, const char *name) {
        auto *box = new QVBoxLayout;
        box->setSpacing(2);
        value = new QLabel(left);
        value->setObjectName(QString::fromLatin1(name));
        value->setAlignment(Qt::AlignCenter);
        label = new QLabel(text, left);
        label->setAlignment(Qt::AlignCenter);
        box->addWidget(value);
        box->addWidget(label);
        footer->addLayout(box);
    };
    stat(m_totalValue, m_totalLabel, L::Lists::total(), "listsTotal");
    stat(m_doneValue, m_doneLabel, L::Lists::done(), "listsDone");
    footer->addStretch(1);
    return footer;
}

// The empty page is the first widget in the stack, so it is the current one until a list is
// chosen. It stays in the stack afterwards, below the chosen list's screen.
void ListsView::buildContentArea(QWidget *parent)
{
    m_contentStack = new QStackedWidget(parent);
    m_contentStack->setObjectName(QStringLiteral("listsContent"));
    m_emptyPage = new QWidget(m_contentStack);
    m_emptyPage->setObjectName(QStringLiteral("listsEmpty"));
    auto *empty = new QVBoxLayout(m_emptyPage);
    empty->setSpacing(12);
    m_emptyIcon = new QLabel(m_emptyPage);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    m_emptyTitle = new QLabel(L::Tasks::selectTask(), m_emptyPage);
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyLine = new QLabel(L::Lists::chooseFromSidebar(), m_emptyPage);
    m_emptyLine->setAlignment(Qt::AlignCenter);
    empty->addStretch(1);
    empty->addWidget(m_emptyIcon);
    empty->addWidget(m_emptyTitle);
    empty->addWidget(m_emptyLine);
    empty->addStretch(1);
    m_contentStack->addWidget(m_emptyPage);
}

void ListsView::connectSignals()
{
    connect(m_refresh, &QToolButton::clicked, m_viewModel, &ListsViewModel::loadCounts);
    connect(m_viewModel, &ListsViewModel::changed, this, &ListsView::refreshCounts);
    // The counts follow every change halvornd announces, once per burst,
    // while the page is shown (it loads them again when it is shown).
    auto *reload = new QTimer(this);
    // Each start() sets the 100 ms running again, so changes at 0, 60 and 120 ms give one load, at
    // 220 ms.
    reload->setSingleShot(true);
    reload->setInterval(100);
    connect(reload, &QTimer::timeout, this, [this] {
        // Checked when the timer fires, not when the change came, as the page may have been hidden
        // in between.
        if (isVisible())
            m_viewModel->loadCounts();
    });
    NotificationCenter::instance().observe(gtdDataDidChange, this, [this, reload](const Notification &) {
        // A timer may only be started from the thread it lives in, so the start is handed to the
        // main thread.
        runOnMain(this, [reload] { reload->start(); });
    });
    // A click on a rule finds no list and leaves the choice as it was.
    connect(m_sidebarView, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (const auto type = m_sidebar->listAt(index.row()))
            selectList(*type);
    });
    connect(&FontScaleManager::shared(), &FontScaleManager::scaleChanged, this, &ListsView::restyle);
    // A list named while the page is already on screen is opened at once;
    // clearing the request changes nothing.
    connect(m_appState, &AppState::targetListFilterChanged, this, [this] {
        if (isVisible() && m_appState->targetListFilter())
            applyInitialFilter();
    });
}

QWidget *ListsView::content() const
{
    return m_content ? m_content : m_emptyPage;
}

// Choosing the list already shown builds it again too, dropping what was changed in its screen.
void ListsView::selectList(GTDListType type)
{
    m_selected = type;
    m_sidebar->setSelected(type);
    // Each choice builds the list's screen afresh, so it starts from its
    // preset filters.
    QWidget *next = listContent(type);
    // The new screen is made current before the old one leaves, so the stack never falls back to
    // the empty page in between.
    m_contentStack->addWidget(next);
    m_contentStack->setCurrentWidget(next);
    if (m_content) {
        // removeWidget() only takes the screen out of the stack and does not delete it. The
        // deletion waits for the event loop, so a choice made from a signal of the old screen does
        // not destroy it while its code still runs.
        m_contentStack->removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = next;
}

QWidget *ListsView::listContent(GTDListType type)
{
    QWidget *widget = nullptr;
    switch (type) {
    case GTDListType::agenda: widget = new AgendaView; break;
    case GTDListType::projects:
    case GTDListType::stuckProjects:
        // Both project lists share one factory; the flag is true for stuckProjects alone.
        if (listsProjectsFactory())
            widget = listsProjectsFactory()(type == GTDListType::stuckProjects);
        break;
    default:
        if (listsTasksFactory())
            widget = listsTasksFactory()(presetFor(type));
        break;
    }
    // Reached without a screen when no factory is set or when the factory returned null.
    return widget ? widget : listsUnavailable(type);
}

// A target goes before the initial list and is used once, while the initial list is kept and
// opened again at each call that finds no target.
void ListsView::applyInitialFilter()
{
    const std::optional<QString> target = m_appState ? m_appState->targetListFilter() : std::nullopt;
    if (!target) {
        if (m_initialList)
            selectList(*m_initialList);
        return;
    }
    if (const auto type = GTDLists::fromTargetKey(*target))
        selectList(*type);
    // Cleared even when the key names no known list, so that it does not hold back the initial
    // list next time. A target was found above, so m_appState is not null here.
    m_appState->setTargetListFilter(std::nullopt);
}

void ListsView::refreshCounts()
{
    // The function reads the view model at each call, and handing it over makes the model announce
    // its rows as changed, which redraws them.
    m_sidebar->setCounts([this](GTDListType type) { return m_viewModel->count(type); });
    // A total not yet known shows nothing; one that could not be loaded a
    // dash whose tip says so.
    auto show = [](QLabel *value, const ListsViewModel::Figure &figure) {
        // A known value wins: 0 is shown as 0, a failed load as a dash, and a figure still awaited
        // as empty text. Tip and description are cleared again once a load succeeds.
        value->setText(figure.value ? QString::number(*figure.value)
                                    : figure.failed ? QStringLiteral("–") : QString());
        value->setToolTip(figure.failed ? L::Lists::countNotLoaded() : QString());
        value->setAccessibleDescription(figure.failed ? L::Lists::countNotLoaded() : QString());
    };
    show(m_totalValue, m_viewModel->totalTasks());
    show(m_doneValue, m_viewModel->doneTasks());
}

// Sets fonts, symbols and colours anew from the current scale and palette, so it can run any
// number of times. It touches widgets of both halves of the page, so both must have been built.
void ListsView::restyle()
{
    const QColor secondary = HomeStyle::secondary(this);
    ReviewPaint::styleSymbolButton(m_refresh, QStringLiteral("arrow.clockwise"), secondary,
                                   qRound(FontScaleManager::shared().scaled(14)));
    for (QLabel *value : {m_totalValue, m_doneValue}) {
        value->setFont(HomeStyle::font(16, QFont::DemiBold));
        // The line keeps the height it has with a figure while the figure
        // is not yet known.
        const QString shown = value->text();
        value->setText(QStringLiteral("0"));
        value->setMinimumHeight(value->sizeHint().height());
        value->setText(shown);
    }
    ReviewPaint::setLabelColor(m_totalValue, HomeStyle::primary(this));
    ReviewPaint::setReadableLabelColor(m_doneValue, NamedColor::green());
    for (QLabel *label : {m_totalLabel, m_doneLabel}) {
        label->setFont(HomeStyle::font(10));
        ReviewPaint::setLabelColor(label, secondary);
    }
    m_emptyIcon->setPixmap(HomeStyle::symbol(QStringLiteral("list.bullet.rectangle"), secondary,
                                             qRound(FontScaleManager::shared().scaled(48)), this));
    m_emptyTitle->setFont(HomeStyle::font(20));
    ReviewPaint::setLabelColor(m_emptyTitle, HomeStyle::primary(this));
    ReviewPaint::setLabelColor(m_emptyLine, secondary);
    // The delegate paints the rows, so they take up a new scale or palette only when drawn again.
    m_sidebarView->viewport()->update();
}

// The list is opened before the counts are asked for; the load runs in the background and does not
// hold up the screen.
void ListsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    restyle();
    applyInitialFilter();
    m_viewModel->loadCounts();
}

void ListsView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A palette change can arrive while the constructor is still building. m_emptyLine is the last
    // of the widgets restyle() uses to be created, so once it is set the others are too.
    if (event->type() == QEvent::PaletteChange && m_emptyLine)
        restyle();
}

#include "moc_ListsView.cpp"
