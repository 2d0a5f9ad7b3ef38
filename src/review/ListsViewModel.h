#pragma once

#include "review/GTDListType.h"

#include <QDate>
#include <QHash>
#include <QJsonValue>
#include <QObject>
#include <QSet>

#include <optional>

// The counts beside the lists of the lists screen and the footer's totals.
// loadCounts() asks halvornd in the background (metrics, projects, today's
// agenda, tasks) and applies each step's counts on the main thread as it
// arrives. A count is unknown until its step has answered once: the screen
// shows nothing for it then, never a 0. A step whose request fails marks
// its counts as failed, those it had before too: they are not known again
// until a load gets an answer.
class ListsViewModel : public QObject
{
    Q_OBJECT
public:
    struct Counts
    {
        QHash<GTDListType, qint64> lists;
        std::optional<qint64> totalTasks;
        std::optional<qint64> doneTasks;
    };

    explicit ListsViewModel(QObject *parent = nullptr);

    // What a count is now: known (with its value), still loading, or not
    // to be had because its last request failed.
    struct Figure
    {
        std::optional<qint64> value;
        bool failed = false;
        bool operator==(const Figure &) const = default;
    };

    Figure count(GTDListType type) const;
    Figure totalTasks() const { return figure(m_totalTasks, m_totalFailed); }
    Figure doneTasks() const { return figure(m_doneTasks, m_doneFailed); }
    quint64 finishedLoads() const { return m_finished; }
    bool isLoading() const { return m_running > 0; }
    // Whether every count and both totals are known.
    bool hasAllCounts() const;

    void loadCounts();

    // The counts each reply gives; nothing when the reply has another shape.
    static std::optional<Counts> fromMetrics(const std::optional<QJsonValue> &data);
    // A mirrored reminder list counts only while it is one of `enabledLists`,
    // as the project lists show it.
    static std::optional<Counts> fromProjects(const std::optional<QJsonValue> &data, const QSet<QString> &enabledLists);
    static std::optional<Counts> fromAgenda(const std::optional<QJsonValue> &data);
    static std::optional<Counts> fromTasks(const std::optional<QJsonValue> &data);

Q_SIGNALS:
    void changed();

private:
    // The lists and totals each step's reply gives, in the order loadCounts()
    // asks; a failed step marks those of them still unknown as failed.
    enum class Step { metrics, projects, agenda, tasks };
    static QList<GTDListType> listsOf(Step step);
    static Figure figure(const std::optional<qint64> &value, bool failed) { return {value, failed && !value}; }
    void apply(const Counts &counts);
    void fail(Step step);

    QHash<GTDListType, qint64> m_counts;
    QSet<GTDListType> m_failed;
    std::optional<qint64> m_totalTasks;
    std::optional<qint64> m_doneTasks;
    bool m_totalFailed = false;
    bool m_doneFailed = false;
    int m_running = 0;
    quint64 m_finished = 0;
};
