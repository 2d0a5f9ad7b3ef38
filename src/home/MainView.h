#pragma once

#include "home/LayoutMode.h"
#include "home/NavigationItem.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AppState;
#include "home/NavigationSidebar.h"
#include "home/NavigationTabBar.h"
class QStackedWidget;
class TabOrderStore;

// The root view of the main window: the destinations in one of four
// layouts (sidebar, tabs on top, tabs below, compact), and the page of the
// selected destination. The layout follows the preference "layoutMode" at
// once; a change of the font scale builds the page anew. Badge counts come
// from AppState, which is reloaded when the window opens and after data or
// profile changes.
class MainView : public QWidget
{
    Q_OBJECT
public:
    explicit MainView(AppState *appState = nullptr, TabOrderStore *tabOrder = nullptr, QWidget *parent = nullptr);

    LayoutMode layoutMode() const { return m_mode; }
    std::optional<NavigationItem> selectedItem() const { return m_selected; }
    void select(std::optional<NavigationItem> item);
    // Gives the keys to the page: its focus proxy when it names one, else
    // its first list.
    void focusPage();
    QWidget *currentPage() const { return m_page; }
    NavigationSidebar *sidebar() const { return m_sidebar; }
    NavigationTabBar *tabBar() const { return m_tabBar; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applyLayoutMode();
    void showPage();
    void refreshBadges();

    AppState *m_appState;
    TabOrderStore *m_tabOrder;
    LayoutMode m_mode;
    std::optional<NavigationItem> m_selected = NavigationItem::Home;
    QStackedWidget *m_detail;
    QPointer<QWidget> m_page;
    QPointer<QWidget> m_arrangement;
    QPointer<NavigationSidebar> m_sidebar;
    QPointer<NavigationTabBar> m_tabBar;
    bool m_loadedOnShow = false;
};
