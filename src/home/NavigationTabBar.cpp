/*
 * Lays out one button per entry of the store's order and turns clicks into the selected() signal.
 * A change of that order runs rebuild(), which replaces the buttons and puts back the selection
 * and badges from m_selected and the state. Outside the bottom style the row sits in a scroll
 * area: updateOverflow() shows or hides the "»" button and masks tabs cut at an edge, while
 * overflowItems() fills its menu from the current geometry. The calls to updateOverflow() run from
 * the event loop, once the change that asked for them has finished.
 */
#include "home/NavigationTabBar.h"

#include "home/AppState.h"
#include "home/NavigationBadges.h"
#include "home/TabOrderStore.h"

#include "kit/SymbolIcon.h"
#include "kit/UserText.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QRegion>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

NavigationTabBar::NavigationTabBar(NavigationTabButton::Style style, TabOrderStore *store, const AppState *state,
                                   QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_store(store)
    , m_state(state)
{
    setObjectName(QStringLiteral("tabBar"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::AlternateBase);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The bottom style leaves m_scroll, m_viewport and m_more null; the other methods test these
    // pointers to skip scrolling and overflow.
    if (style == NavigationTabButton::Style::Bottom) {
        m_row = new QWidget(this);
        layout->addWidget(m_row);
    } else {
        auto *scroll = new QScrollArea(this);
        m_scroll = scroll;
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        m_row = new QWidget(scroll);
        m_row->setAutoFillBackground(false);
        scroll->setWidget(m_row);
        scroll->viewport()->setAutoFillBackground(false);
        layout->addWidget(scroll, 1);
        m_viewport = scroll->viewport();
        m_more = new QToolButton(this);
        m_more->setObjectName(QStringLiteral("tabOverflow"));
        m_more->setAccessibleName(QStringLiteral("\u00BB"));
        m_more->setText(QStringLiteral("\u00BB"));
        m_more->setAutoRaise(true);
        m_more->setPopupMode(QToolButton::InstantPopup);
        auto *menu = new QMenu(m_more);
        menu->setObjectName(QStringLiteral("tabOverflowMenu"));
        m_more->setMenu(menu);
        // Refilled at each opening, because which tabs are out of sight depends on the scroll
        // position and width at that moment.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] {
            menu->clear();
            for (NavigationItem item : overflowItems()) {
                QAction *action = menu->addAction(SymbolIcon::icon(Navigation::icon(item)),
                                                  UserText::forControl(Navigation::title(item)));
                connect(action, &QAction::triggered, this, [this, item] { Q_EMIT selected(item); });
            }
        });
        m_more->hide();
        layout->addWidget(m_more);
    }
    auto *row = new QHBoxLayout(m_row);
    switch (style) {
    case NavigationTabButton::Style::Top:
        row->setSpacing(2);
        row->setContentsMargins(12, 6, 12, 6);
        break;
    case NavigationTabButton::Style::Bottom:
        row->setSpacing(0);
        row->setContentsMargins(0, 8, 0, 8);
        break;
    case NavigationTabButton::Style::Compact:
        row->setSpacing(4);
        row->setContentsMargins(12, 8, 12, 8);
        break;
    }
    // Counts only signals from the store; the first rebuild() below is not counted.
    connect(store, &TabOrderStore::tabOrderChanged, this, [this] {
        ++m_rebuilds;
        rebuild();
    });
    rebuild();
    // Must follow rebuild(): the row's height hint comes from its buttons.
    if (style != NavigationTabButton::Style::Bottom)
        setFixedHeight(m_row->sizeHint().height());
}

void NavigationTabBar::rebuild()
{
    auto *row = static_cast<QHBoxLayout *>(m_row->layout());
    // Deleted from the event loop, since a button may still be handling an event. Pointers got
    // from button() or buttons() must not be kept across a rebuild.
    for (NavigationTabButton *button : std::as_const(m_buttons))
        button->deleteLater();
    m_buttons.clear();
    // takeAt() hands over the layout item, not the widget, so deleting it leaves the button to
    // deleteLater().
    while (QLayoutItem *item = row->takeAt(0))
        delete item;
    for (NavigationItem item : m_store->tabOrder()) {
        auto *button = new NavigationTabButton(item, m_style, m_row);
        connect(button, &QAbstractButton::clicked, this, [this, item] { Q_EMIT selected(item); });
        // Queued: the store rebuilds this row, which deletes the button
        // whose drop is being handled.
        connect(button, &NavigationTabButton::tabDropped, m_store, &TabOrderStore::reorder, Qt::QueuedConnection);
        // Equal stretch shares the bottom bar's width among the tabs; elsewhere tabs keep their
        // own width and the stretch added below takes the rest.
        row->addWidget(button, m_style == NavigationTabButton::Style::Bottom ? 1 : 0);
        m_buttons.append(button);
    }
    if (m_style != NavigationTabButton::Style::Bottom)
        row->addStretch(1);
    // New buttons start unselected and without a badge, so both are applied again.
    setSelected(m_selected);
    refreshBadges();
    QTimer::singleShot(0, this, [this] { updateOverflow(); });
}

QList<NavigationItem> NavigationTabBar::overflowItems() const
{
    QList<NavigationItem> cut;
    if (!m_viewport)
        return cut;
    // The row's place in the strip counts: scrolled, tabs at its left are
    // out of sight too.
    for (NavigationTabButton *button : m_buttons) {
        // With the row at x = -50, a tab from 12 to 91 maps to -38 to 41 and is listed, as part of
        // it lies left of the viewport.
        if (!m_viewport->rect().contains(button->geometry().translated(m_row->pos())))
            cut.append(button->item());
    }
    return cut;
}

void NavigationTabBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    QTimer::singleShot(0, this, [this] { updateOverflow(); });
}

void NavigationTabBar::updateOverflow()
{
    if (!m_more)
        return;
    m_row->layout()->activate();
    // Measured against the whole bar, not the viewport, which narrows once "»" shows. A 300 px row
    // in a 310 px bar thus needs no button, even if the viewport is only 280 px wide at the time.
    const bool cut = m_row->sizeHint().width() > width();
    m_more->setVisible(cut);
    // A tab shows whole or not at all: the strip shows only the stretch
    // from the first to the last tab in sight whole; one cut at an edge
    // is left to the "»" list (and takes no clicks).
    m_viewport->clearMask();
    if (!cut)
        return;
    // Showing or hiding "»" changes the viewport's width, so the layout is settled before
    // measuring.
    layout()->activate();
    // Starting values are reversed, so right stays below left when no tab is in sight whole.
    int left = m_viewport->width();
    int right = 0;
    const QRect strip = m_viewport->rect();
    for (NavigationTabButton *button : std::as_const(m_buttons)) {
        const QRect shown = button->geometry().translated(m_row->pos());
        if (strip.contains(shown)) {
            left = std::min(left, shown.left());
            right = std::max(right, shown.right());
        }
    }
    // QRect::right() is inclusive, hence the + 1: tabs from 12 to 199 give a mask 188 wide. With
    // no whole tab a single pixel is kept, because an empty region would remove the mask and show
    // the cut tabs.
    m_viewport->setMask(right >= left ? QRegion(left, 0, right - left + 1, m_viewport->height()) : QRegion(0, 0, 1, 1));
}

NavigationTabButton *NavigationTabBar::button(NavigationItem item) const
{
    for (NavigationTabButton *button : m_buttons)
        if (button->item() == item)
            return button;
    return nullptr;
}

// An empty item deselects every tab. The choice is kept in m_selected so that rebuild() can apply
// it to new buttons.
void NavigationTabBar::setSelected(std::optional<NavigationItem> item)
{
    m_selected = item;
    for (NavigationTabButton *button : std::as_const(m_buttons))
        button->setSelected(item && button->item() == *item);
    // The chosen tab comes into sight (chosen under "»", or by a key).
    if (m_scroll && item)
        if (NavigationTabButton *chosen = button(*item))
            QTimer::singleShot(0, chosen, [this, chosen] {
                // The button is the timer's context object, so if a rebuild deletes it first, this
                // call is dropped. Zero margins scroll just far enough to show it.
                m_scroll->ensureWidgetVisible(chosen, 0, 0);
                // Scrolling changes which tabs are whole, so the mask is worked out again.
                updateOverflow();
            });
}

// Nothing here watches the state, so the owner has to call this when counts change. The compact
// style, or a null state, clears the badges.
void NavigationTabBar::refreshBadges()
{
    for (NavigationTabButton *button : std::as_const(m_buttons))
        button->setBadge(m_style == NavigationTabButton::Style::Compact || !m_state
                             ? std::nullopt
                             : NavigationBadges::badgeFor(button->item(), *m_state));
}

#include "moc_NavigationTabBar.cpp"
