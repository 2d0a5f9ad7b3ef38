#pragma once

#include "home/NavigationItem.h"

#include <QHash>
#include <QListView>
#include <QWidget>

#include <functional>

class AppState;
class HomeRowsModel;
class HomeViewModel;
class PageHeader;

// The list that shows the home page's rows: hover highlight, Return acts
// like a click.
class HomeListView : public QListView
{
    Q_OBJECT
public:
    using QListView::QListView;
    void setPageMargins(int horizontal, int vertical) { setViewportMargins(horizontal, vertical, horizontal, vertical); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // Rows are as wide as the visible list; a list view lays its items out
    // again only when its height changes, so a new width (the scroll bar
    // appearing) is handled here.
    void resizeEvent(QResizeEvent *event) override;
    // The rows look the same in a window in front and in the background, so
    // the window gaining or losing the focus does not draw them again.
    bool viewportEvent(QEvent *event) override;
};

// The home page of the main window: a header with the greeting and the
// inboxes' state, then the inbox squares, the calendar,
// the work due soon, the active and the stuck projects, as one scrolling
// list. The page loads when it first comes on screen and reloads after data
// changes.
class HomeContentView : public QWidget
{
    Q_OBJECT
public:
    HomeContentView(AppState *appState, std::function<void(NavigationItem)> onNavigate, QWidget *parent = nullptr);

    HomeViewModel *viewModel() const { return m_model; }
    HomeRowsModel *rowsModel() const { return m_rows; }
    HomeListView *listView() const { return m_list; }
    PageHeader *header() const { return m_header; }
    // The widget over a row (inbox, section headers), or nullptr.
    QWidget *rowWidget(int row) const { return m_rowWidgets.value(row); }

    // Acts on a row as a click does.
    void activateRow(int row);
    void openSource(const QString &sourceId);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();
    // Shows the list's scroll bar before its rows are laid out when they
    // cannot fit, so they are laid out once, at the width they show at.
    void settleScrollBar();
    // The greeting and how many inboxes need attention.
    void refreshHeader();
    int widgetRowHeight(int row, int width) const;

    AppState *m_appState;
    std::function<void(NavigationItem)> m_onNavigate;
    HomeViewModel *m_model;
    HomeRowsModel *m_rows;
    PageHeader *m_header;
    HomeListView *m_list;
    QHash<int, QWidget *> m_rowWidgets;
    bool m_started = false;
    // Rows changed while the page was hidden: made when it shows again.
    bool m_rebuildOnShow = false;
};
