#pragma once

#include <QObject>
#include <QPointer>

class TasksView;

// Does ahead of time, while the user reads another page, what only the
// first Tasks page of a run pays for on the click that opens it: reading
// and drawing its glyphs, loading its fonts, filling the style's caches. A
// page is made off screen, laid out, drawn once into an image and let go,
// each in a turn of the event loop of its own, so that no step holds the
// window for long. Main thread only, in an application with widgets.
class TasksPageWarmup : public QObject
{
    Q_OBJECT
public:
    explicit TasksPageWarmup(QObject *parent = nullptr);
    ~TasksPageWarmup() override;

    // Starts the steps; a second call does nothing.
    void start();
    // Whether every step has run (tests).
    bool isDone() const { return m_step == Step::done; }

private:
    enum class Step { idle, make, layOut, draw, letGo, done };
    void runStep();

    Step m_step = Step::idle;
    QPointer<TasksView> m_page;
};
