#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class TasksPageWarmup;

// Keeps the lists a newly opened Tasks page shows worked out ahead of the
// click: once a while after start-up, and again after each burst of changes
// (gtdDataDidChange), it loads the shared task list and the projects and
// works out the page's first lists (its filters as a new page has them) in
// the background, where the page finds them (TaskListWorker::workOut).
// After the first, in an application with widgets, the page's own making is
// rehearsed off screen (TasksPageWarmup). Main thread only.
class TaskListWarmer : public QObject
{
    Q_OBJECT
public:
    explicit TaskListWarmer(QObject *parent = nullptr);

    // The first warming after `firstDelayMs`; then after each burst.
    void start(int firstDelayMs);
    // Warmings finished (tests).
    quint64 warmed() const { return m_warmed; }

private:
    void warm();

    QTimer m_timer;
    TasksPageWarmup *m_pageWarmup = nullptr;
    bool m_running = false;
    bool m_again = false;
    quint64 m_warmed = 0;
};
