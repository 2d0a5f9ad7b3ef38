#pragma once

#include "home/NavigationItem.h"
#include "home/NavigationTabButton.h"

#include <QList>
#include <QWidget>

#include <optional>

class AppState;
class QScrollArea;
class QToolButton;
class TabOrderStore;

// The row of tabs of the three tab layouts, one tab per entry of the tab
// order. Dropping a tab on another reorders the store, which rebuilds the
// row. Where the window is too narrow for every tab, the row scrolls (the
// chosen tab comes into sight) and a "more" button at the right end lists
// the tabs out of sight.
class NavigationTabBar : public QWidget
{
    Q_OBJECT
public:
    NavigationTabBar(NavigationTabButton::Style style, TabOrderStore *store, const AppState *state,
                     QWidget *parent = nullptr);

    void setSelected(std::optional<NavigationItem> item);
    void refreshBadges();
    const QList<NavigationTabButton *> &buttons() const { return m_buttons; }
    NavigationTabButton *button(NavigationItem item) const;
    // How many times the row was rebuilt after a reorder.
    int rebuildCount() const { return m_rebuilds; }
    // The tabs that do not show whole in the row (none in the bottom style).
    QList<NavigationItem> overflowItems() const;

Q_SIGNALS:
    void selected(NavigationItem item);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void updateOverflow();

    NavigationTabButton::Style m_style;
    TabOrderStore *m_store;
    const AppState *m_state;
    QWidget *m_row = nullptr;
    QWidget *m_viewport = nullptr;
    QToolButton *m_more = nullptr;
    QScrollArea *m_scroll = nullptr;
    QList<NavigationTabButton *> m_buttons;
    std::optional<NavigationItem> m_selected;
    int m_rebuilds = 0;
};
