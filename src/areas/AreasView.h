#pragma once

#include "areas/AreaDashboard.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class AreaListModel;
class AreaSidebarList;
class AreasViewModel;
class QLabel;
class QSplitter;
class QStackedWidget;
class QToolButton;

// The Areas page: the areas in their stored order on the left (drag a row
// onto another to reorder), the dashboard of the chosen area on the right.
// The first area is chosen when the list first arrives; a choice is kept
// across reloads, and when its area is gone the detail says "Select an
// area" until another row is chosen; when halvornd gave no list, it says
// the areas could not be loaded, and the next change halvornd announces
// (it answering again among them) loads them again. After an area's rename the renamed
// area stays chosen. Refresh reloads the list and the shown dashboard.
class AreasView : public QWidget
{
    Q_OBJECT
public:
    explicit AreasView(QWidget *parent = nullptr);

    AreasViewModel *viewModel() const { return m_viewModel; }
    AreaListModel *listModel() const { return m_model; }
    AreaSidebarList *list() const { return m_list; }
    AreaDashboard *dashboard() const { return m_dashboard; }
    QString selectedAreaId() const { return m_selectedId; }
    int statsWeeks() const { return m_statsWeeks; }
    QToolButton *weeksMenu() const { return m_weeks; }

    void selectArea(const QString &id);
    // Reloads the areas list and the shown area's dashboard; the choice
    // stays. The Refresh button and the dashboard's refresh requests call it.
    void refresh();
    void setStatsWeeks(int weeks);
    bool reorderArea(const QString &fromId, const QString &toId);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildSidebar();
    QWidget *buildPlaceholder();
    void areasChanged();
    void showDetail();

    AreasViewModel *m_viewModel;
    AreaListModel *m_model;
    AreaSidebarList *m_list = nullptr;
    QSplitter *m_splitter = nullptr;
    QStackedWidget *m_detail = nullptr;
    QWidget *m_placeholder = nullptr;
    QLabel *m_placeholderText = nullptr;
    QPointer<AreaDashboard> m_dashboard;
    QToolButton *m_weeks = nullptr;
    QLabel *m_error = nullptr;
    QString m_selectedId;
    int m_statsWeeks = 4;
    bool m_loadedOnce = false;
};
