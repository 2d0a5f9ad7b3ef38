#pragma once

#include "areas/DashboardProject.h"
#include "data/Delegate.h"

#include <QList>

#include <functional>
#include <QWidget>

class QVBoxLayout;

// One person of an area's Delegates tab: a header with a chevron, an avatar
// with the name's first letter, the name, the counts of the area's projects
// linked to the person and of the linked mail folders, and a badge with the
// unread mail in those folders. Clicking the header asks to open or close
// the list of those projects beneath it, which unfolds and folds away.
class ExpandableDelegateRow : public QWidget
{
    Q_OBJECT
public:
    ExpandableDelegateRow(const Delegate &delegate, const QList<DashboardProject> &projects, bool isExpanded,
                          qint64 unreadCount, QWidget *parent = nullptr);

    const Delegate &delegate() const { return m_delegate; }
    bool isExpanded() const { return m_expanded; }
    // The project entries shown (none while closed).
    QList<QWidget *> projectEntries() const { return m_entries; }
    QWidget *header() const { return m_header; }
    QWidget *unreadBadge() const { return m_badge; }
    // The project list beneath the header (none while closed).
    QWidget *projectList() const { return m_list; }
    // Unfolds the project list from nothing, or folds it away and then
    // runs `done`; over 0.2 s.
    void animateOpening();
    void animateClosing(std::function<void()> done);

    // The area's projects linked to the delegate, in the dashboard's order.
    static QList<DashboardProject> linkedProjects(const Delegate &delegate, const QList<DashboardProject> &projects);

Q_SIGNALS:
    void toggleRequested(const QString &delegateId);
    void projectTapped(const DashboardProject &project);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildHeader(qint64 unreadCount);
    QWidget *buildEntry(const DashboardProject &project);

    Delegate m_delegate;
    QList<DashboardProject> m_projects;
    bool m_expanded;
    QWidget *m_header = nullptr;
    QWidget *m_badge = nullptr;
    QWidget *m_list = nullptr;
    QList<QWidget *> m_entries;
};
