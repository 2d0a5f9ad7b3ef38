/*
 * Holds the main window's content: a navigation bar or sidebar arranged around a stack that shows
 * one page. The selection, the layout mode and the page are kept apart, so changing the layout
 * rebuilds the surroundings and moves the same stack into them, while changing the selection
 * replaces only the page. Sidebar and tab bar report choices to select(), which marks them and
 * calls showPage(). Data and profile notifications reload the AppState, whose changed signal
 * refreshes the badges.
 */
#include "home/MainView.h"

#include "data/GTDChangeInfo.h"
#include "data/InfoLog.h"
#include "home/AppState.h"
#include "home/HomeStyle.h"
#include "home/MainPageRegistry.h"
#include "home/NavigationSidebar.h"
#include "home/NavigationTabBar.h"
#include "home/PageTitleView.h"
#include "home/TabOrderStore.h"
#include "kit/FontScaleManager.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemLog.h"
#include "base/L.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
const QString profileSwitchedName = QStringLiteral("gtdProfileSwitched");

QFrame *mainDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: rgba(128,128,128,70);"));
    return line;
}
} // namespace

// A null state or tab order means the shared one. The stack is made here because applyLayoutMode
// places it.
MainView::MainView(AppState *appState, TabOrderStore *tabOrder, QWidget *parent)
    : QWidget(parent)
    , m_appState(appState ? appState : &AppState::shared())
    , m_tabOrder(tabOrder ? tabOrder : &TabOrderStore::shared())
    , m_mode(Layout::stored())
    , m_detail(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("MainView"));
    // No minimum of its own: the sidebar and the page shown say what they
    // need, and the window keeps at least that.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_detail->setObjectName(QStringLiteral("detail"));

    connect(m_appState, &AppState::changed, this, &MainView::refreshBadges);
    connect(&Defaults::standard(), &Defaults::changed, this, [this](const QString &key) {
        // The signal comes for other keys too, and a write may leave the mode as it was; the
        // comparison spares a rebuild then. An unknown name reads as Sidebar.
        if (key == QLatin1String(Layout::preferenceKey) && Layout::stored() != m_mode) {
            m_mode = Layout::stored();
            applyLayoutMode();
        }
    });
    connect(&FontScaleManager::shared(), &FontScaleManager::scaleChanged, this, [this] {
        // Everything is built anew at the new size; the selection stays.
        applyLayoutMode();
        showPage();
    });
    NotificationCenter::instance().observe(gtdDataDidChange, this, [this](const Notification &) {
        // Handed to the main thread, so the load does not run inside the poster's call.
        runOnMain(this, [this] { m_appState->loadData(); });
    });
    NotificationCenter::instance().observe(profileSwitchedName, this, [this](const Notification &) {
        runOnMain(this, [this] {
            SystemLog::write(SystemLog::Level::Info, QStringLiteral("[MainView] Profile switched - full reload"));
            m_appState->loadData();
        });
    });
    applyLayoutMode();
    showPage();
}

void MainView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget gets a show event each time it is shown again; only the first one loads the data
    // and places the focus.
    if (!m_loadedOnShow) {
        m_loadedOnShow = true;
        m_appState->loadData();
        // The keys start in the sidebar, from where Return enters a page.
        QWidget *focus = window()->focusWidget();
        // Focus already inside this view is left alone. With tabs there is no sidebar, and nothing
        // is focused here.
        if (m_sidebar && (!focus || !isAncestorOf(focus)))
            m_sidebar->list()->setFocus(Qt::OtherFocusReason);
    }
}

void MainView::select(std::optional<NavigationItem> item)
{
    // Choosing the current item again keeps its page and the state in it. The test of m_page lets
    // an empty selection still build the placeholder when there is no page yet.
    if (item == m_selected && m_page)
        return;
    // Set before the bars are told, so a selection they report back during these calls finds the
    // item current and ends at the test above.
    m_selected = item;
    if (m_sidebar)
        m_sidebar->setSelected(item);
    if (m_tabBar)
        m_tabBar->setSelected(item);
    showPage();
}

// Builds a new page every time, so what the previous one held in its widgets is gone. With nothing
// selected, a page asking for a choice is shown.
void MainView::showPage()
{
    QWidget *old = m_page;
    QWidget *page = nullptr;
    if (m_selected) {
        MainPageRegistry::Context context;
        context.appState = m_appState;
        // The page keeps this callback, and the view may be gone when it is called or by the time
        // the deferred part runs; the pointer is therefore tested both times.
        QPointer<MainView> self(this);
        context.navigate = [self](NavigationItem item) {
            // Deferred: the page that asks is replaced by the new one.
            if (self)
                runOnMain(self, [self, item] {
                    if (self)
                        self->select(item);
                });
        };
        page = MainPageRegistry::createPage(*m_selected, context);
    } else {
        page = new PageTitleView(L::text(QStringLiteral("home.selectAnItem")), QStringLiteral("sidebar.left"),
                                 L::text(QStringLiteral("home.chooseFromSidebar")));
        page->setObjectName(QStringLiteral("page:none"));
    }
    m_page = page;
    m_detail->addWidget(page);
    m_detail->setCurrentWidget(page);
    if (old) {
        // Taking a page out of the stack does not delete it. Deletion waits for the event loop,
        // since the old page's own code may still be running.
        m_detail->removeWidget(old);
        old->deleteLater();
    }
    // What the window needs follows the page shown; the splitter holding
    // the page does not pass a change of its children's needs upwards.
    for (QWidget *w = m_detail; w && !w->isWindow(); w = w->parentWidget())
        w->updateGeometry();
}

// Gives the keys to the page: through its focus proxy if it has one, otherwise to the first list
// that is visible, enabled and takes focus. When neither exists the focus stays where it was.
void MainView::focusPage()
{
    if (!m_page)
        return;
    InfoLog::log(QStringLiteral("[MainView] Entering %1").arg(m_page->objectName()));
    if (m_page->focusProxy()) {
        m_page->setFocus(Qt::OtherFocusReason);
        return;
    }
    for (QAbstractItemView *list : m_page->findChildren<QAbstractItemView *>()) {
        if (list->isVisible() && list->isEnabled() && list->focusPolicy() != Qt::NoFocus) {
            list->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    InfoLog::log(QStringLiteral("[MainView] %1 has no list to take the keys").arg(m_page->objectName()));
}

void MainView::applyLayoutMode()
{
    QWidget *old = m_arrangement;
    // The detail stack outlives every arrangement, so the page stays.
    m_detail->setParent(this);
    // The switch sets one of the two again. The other must stay null, as select() and
    // refreshBadges() go by that, and the old bars are about to be deleted.
    m_sidebar = nullptr;
    m_tabBar = nullptr;

    auto *arrangement = new QWidget(this);
    arrangement->setObjectName(QStringLiteral("layout:") + Layout::rawValue(m_mode));
    auto *column = new QVBoxLayout(arrangement);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto connectTabs = [this](NavigationTabBar *bar) {
        connect(bar, &NavigationTabBar::selected, this, [this](NavigationItem item) { select(item); });
        m_tabBar = bar;
    };
    switch (m_mode) {
    case LayoutMode::Sidebar: {
        auto *split = new QSplitter(Qt::Horizontal, arrangement);
        split->setChildrenCollapsible(false);
        auto *sidebar = new NavigationSidebar(m_appState, split);
        sidebar->setMinimumWidth(180);
        connect(sidebar, &NavigationSidebar::selected, this, [this](std::optional<NavigationItem> item) { select(item); });
        connect(sidebar, &NavigationSidebar::entered, this, &MainView::focusPage);
        m_sidebar = sidebar;
        split->addWidget(sidebar);
        split->addWidget(m_detail);
        // Only the page stretches, so widening the window leaves the sidebar at its width.
        split->setStretchFactor(1, 1);
        split->setSizes({220, 900});
        column->addWidget(split);
        break;
    }
    case LayoutMode::TopTabs: {
        auto *bar = new NavigationTabBar(NavigationTabButton::Style::Top, m_tabOrder, m_appState, arrangement);
        connectTabs(bar);
        column->addWidget(bar);
        column->addWidget(mainDivider(arrangement));
        column->addWidget(m_detail, 1);
        break;
    }
    case LayoutMode::BottomTabs: {
        auto *bar = new NavigationTabBar(NavigationTabButton::Style::Bottom, m_tabOrder, m_appState, arrangement);
        connectTabs(bar);
        column->addWidget(m_detail, 1);
        column->addWidget(mainDivider(arrangement));
        column->addWidget(bar);
        break;
    }
    // Has both a tab bar and a splitter; the panel beside the page can be dragged between 250 and
    // 400 wide.
    case LayoutMode::CompactHorizontal: {
        auto *bar = new NavigationTabBar(NavigationTabButton::Style::Compact, m_tabOrder, m_appState, arrangement);
        connectTabs(bar);
        column->addWidget(bar);
        column->addWidget(mainDivider(arrangement));
        auto *split = new QSplitter(Qt::Horizontal, arrangement);
        split->setChildrenCollapsible(false);
        auto *panel = new QLabel(L::text(QStringLiteral("home.listPanel")), split);
        panel->setObjectName(QStringLiteral("listPanel"));
        panel->setAlignment(Qt::AlignCenter);
        panel->setMinimumWidth(250);
        panel->setMaximumWidth(400);
        // Without this the label would not paint the background role set next.
        panel->setAutoFillBackground(true);
        panel->setBackgroundRole(QPalette::AlternateBase);
        QFont font = panel->font();
        font.setBold(true);
        panel->setFont(font);
        QPalette palette = panel->palette();
        palette.setColor(QPalette::WindowText, HomeStyle::secondary(this));
        panel->setPalette(palette);
        split->addWidget(panel);
        split->addWidget(m_detail);
        split->setStretchFactor(1, 1);
        split->setSizes({300, 900});
        column->addWidget(split, 1);
        break;
    }
    }
    layout()->addWidget(arrangement);
    // Changing a widget's parent hides it, so the stack has to be shown again.
    m_detail->show();
    m_arrangement = arrangement;
    if (old) {
        layout()->removeWidget(old);
        // Deferred, since the change of layout may have been set off from within the old
        // arrangement.
        old->deleteLater();
    }
    // The new bar starts without knowing the selection or the counts, so both are handed over
    // here.
    if (m_sidebar)
        m_sidebar->setSelected(m_selected);
    if (m_tabBar)
        m_tabBar->setSelected(m_selected);
    refreshBadges();
}

void MainView::refreshBadges()
{
    // At most one of the two exists, depending on the layout mode.
    if (m_sidebar)
        m_sidebar->refreshBadges();
    if (m_tabBar)
        m_tabBar->refreshBadges();
}

#include "moc_MainView.cpp"
