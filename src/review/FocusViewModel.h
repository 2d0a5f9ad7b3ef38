#pragma once

#include "review/FocusAreaItem.h"
#include "review/FocusTaskData.h"

#include <QList>
#include <QObject>

#include <functional>

// The state behind the focus screen: the focus projects grouped by area and
// the single focus tasks. load() reads halvornd in the background (the
// configured areas through the read cache) and publishes on the main
// thread; a load older than the newest is dropped. The three changes go
// through GTDOps, so the read cache is emptied and gtdDataDidChange posted,
// and are followed by a reload; a change halvornd refuses is reported with
// changeFailed.
class FocusViewModel : public QObject
{
    Q_OBJECT
public:
    explicit FocusViewModel(QObject *parent = nullptr);

    const QList<FocusAreaItem> &focusAreas() const { return m_areas; }
    const QList<FocusTaskData> &focusTasks() const { return m_tasks; }
    bool isLoading() const { return m_loading; }
    qint64 totalProjects() const;
    // Open tasks of every focus project plus the focus tasks.
    qint64 totalTasks() const;
    quint64 publishedLoads() const { return m_published; }
    // Whether the newest published load could not read the projects or the
    // tasks: what it shows then is not what there is.
    bool loadFailed() const { return m_loadFailed; }

    void load();
    void toggleProjectFocus(const FocusProjectData &project);
    void toggleTaskFocus(const FocusTaskData &task);
    void toggleTaskComplete(const FocusTaskData &task);

Q_SIGNALS:
    void changed();
    void changeFailed(const QString &message);

private:
    // Runs the write in the background; then reloads (and refreshes the
    // main window's counts when `reloadCounts`), or reports the failure.
    void change(std::function<bool()> write, const QString &failure, bool reloadCounts);

    QList<FocusAreaItem> m_areas;
    QList<FocusTaskData> m_tasks;
    bool m_loading = false;
    bool m_loadFailed = false;
    quint64 m_generation = 0;
    quint64 m_published = 0;
};
