#pragma once

#include "areas/AreaSelection.h"
#include "areas/AreaTaskFilter.h"

#include <QSet>
#include <QTreeView>

class AreaProjectDelegate;
class QVariantAnimation;
class AreaProjectModel;
struct DashboardProject;
struct DashboardTask;

// The area's project list: a tree of project rows that open on a click into
// their filter bar, task rows and a quick-capture row. It turns clicks into
// requests for the dashboard (select, complete, edit, menus) and keeps which
// projects are open.
class AreaProjectList : public QTreeView
{
    Q_OBJECT
public:
    AreaProjectList(AreaProjectModel *model, QWidget *parent = nullptr);

    AreaProjectModel *projectModel() const { return m_model; }
    AreaProjectDelegate *rowDelegate() const { return m_delegate; }
    bool isProjectOpen(const QString &projectId) const { return m_open.contains(projectId); }
    // Opens or closes at once (keys and code).
    void setProjectOpen(const QString &projectId, bool open);
    // A click on the header: its rows unfold or fold away over 0.2 s. What
    // is visible for the selection changes at once.
    void toggleProject(const QString &projectId);
    // A project's rows are unfolding or folding away.
    bool isAnimating() const;
    // The tasks of the open projects as their filters keep them.
    QStringList visibleTaskIds() const;
    void setFilter(const QString &projectId, AreaTaskFilter filter);
    // Opens the filter menu of a project (also the filter bar's click).
    void chooseFilter(const QString &projectId, const QPoint &globalPos);
    // Puts the open rows back after the model was reset.
    void restoreOpenRows();
    // The row's rectangle for a task, in viewport coordinates (tests click it).
    QRect taskRect(const QString &taskId) const;
    QRect projectRect(const QString &projectId) const;

    static AreaSelection::Modifiers modifiersOf(Qt::KeyboardModifiers modifiers);

Q_SIGNALS:
    // A click on a task row or its selection mark; `onMark` when on the mark.
    void taskClicked(const QString &taskId, AreaSelection::Modifiers modifiers, bool onMark);
    void toggleRequested(const DashboardTask &task);
    void editRequested(const DashboardTask &task);
    void taskMenuRequested(const DashboardTask &task, const QPoint &globalPos);
    void projectMenuRequested(const DashboardProject &project, const QPoint &globalPos);
    // A project row opened or closed, or a filter changed: what is visible changed.
    void visibleTasksChanged();
    // A click on a project's add-task row.
    void captureRequested(const QString &projectId);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    int projectRowOf(const QString &projectId) const;
    // Ends an opening or closing at its end state.
    void finishReveal();
    void applyReveal(double progress);

    AreaProjectModel *m_model;
    AreaProjectDelegate *m_delegate;
    QSet<QString> m_open;
    QModelIndex m_pressed;
    QVariantAnimation *m_reveal = nullptr;
    QString m_revealProject;
    bool m_revealOpening = false;
};
