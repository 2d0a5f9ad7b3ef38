#pragma once

#include "areas/AreaTab.h"

#include <QColor>
#include <QString>

#include <functional>

class AreaDashboard;
class QFrame;
class QLabel;
class QPushButton;
class QWidget;

// The tab pages of an area's dashboard, built into the dashboard's members
// when it is made: the overview with the velocity section and count cards,
// the calendar weeks, the projects with their list, the standalone tasks
// with quick capture, the references and the delegates, and the titles,
// cards, buttons and empty states they are made of.
class AreaDashboardPages
{
public:
    explicit AreaDashboardPages(AreaDashboard *dashboard);

    QWidget *page(AreaTab tab);
    // A thin line between the dashboard's parts.
    static QFrame *rule(QWidget *parent);

private:
    QWidget *overview(QWidget *page);
    QWidget *tasksTab(QWidget *page);
    void calendarTab(QWidget *page);
    QWidget *emptyState(QWidget *page, const QString &symbol, const QString &text, const QString &hint);
    QLabel *statCard(QWidget *page, const QString &title, const QString &symbol, const QColor &color,
                     std::function<void()> action = {});
    QLabel *tabTitle(QWidget *page, const QString &name);
    QPushButton *actionButton(QWidget *page, const QString &name, const QString &text, const QString &symbol,
                              std::function<void()> action);

    AreaDashboard *m_dashboard;
};
