#include "home/NavigationTabBar.h"

#include "home/AppState.h"
#include "home/NavigationBadges.h"
#include "home/TabOrderStore.h"

#include <QHBoxLayout>
#include <QScrollArea>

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
    if (style == NavigationTabButton::Style::Bottom) {
        m_row = new QWidget(this);
        layout->addWidget(m_row);
    } else {
        auto *scroll = new QScrollArea(this);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setWidgetResizable(true);
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        m_row = new QWidget(scroll);
        m_row->setAutoFillBackground(false);
        scroll->setWidget(m_row);
        scroll->viewport()->setAutoFillBackground(false);
        layout->addWidget(scroll);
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
    connect(store, &TabOrderStore::tabOrderChanged, this, [this] {
        ++m_rebuilds;
        rebuild();
    });
    rebuild();
    if (style != NavigationTabButton::Style::Bottom)
        setFixedHeight(m_row->sizeHint().height());
}

void NavigationTabBar::rebuild()
{
    auto *row = static_cast<QHBoxLayout *>(m_row->layout());
    for (NavigationTabButton *button : std::as_const(m_buttons))
        button->deleteLater();
    m_buttons.clear();
    while (QLayoutItem *item = row->takeAt(0))
        delete item;
    for (NavigationItem item : m_store->tabOrder()) {
        auto *button = new NavigationTabButton(item, m_style, m_row);
        connect(button, &QAbstractButton::clicked, this, [this, item] { Q_EMIT selected(item); });
        // Queued: the store rebuilds this row, which deletes the button
        // whose drop is being handled.
        connect(button, &NavigationTabButton::tabDropped, m_store, &TabOrderStore::reorder, Qt::QueuedConnection);
        row->addWidget(button, m_style == NavigationTabButton::Style::Bottom ? 1 : 0);
        m_buttons.append(button);
    }
    if (m_style != NavigationTabButton::Style::Bottom)
        row->addStretch(1);
    setSelected(m_selected);
    refreshBadges();
}

NavigationTabButton *NavigationTabBar::button(NavigationItem item) const
{
    for (NavigationTabButton *button : m_buttons)
        if (button->item() == item)
            return button;
    return nullptr;
}

void NavigationTabBar::setSelected(std::optional<NavigationItem> item)
{
    m_selected = item;
    for (NavigationTabButton *button : std::as_const(m_buttons))
        button->setSelected(item && button->item() == *item);
}

void NavigationTabBar::refreshBadges()
{
    for (NavigationTabButton *button : std::as_const(m_buttons))
        button->setBadge(m_style == NavigationTabButton::Style::Compact || !m_state
                             ? std::nullopt
                             : NavigationBadges::badgeFor(button->item(), *m_state));
}

#include "moc_NavigationTabBar.cpp"
