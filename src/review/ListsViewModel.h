#pragma once

#include "review/GTDListType.h"

#include <QDate>
#include <QHash>
#include <QJsonValue>
#include <QObject>

#include <optional>

// The counts beside the lists of the lists screen and the footer's totals.
// loadCounts() asks halvornd in the background (metrics, projects, today's
// agenda, tasks) and applies each step's counts on the main thread as it
// arrives; a step whose request fails leaves its counts as they were.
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

    qint64 count(GTDListType type) const { return m_counts.value(type, 0); }
    qint64 totalTasks() const { return m_totalTasks; }
    qint64 doneTasks() const { return m_doneTasks; }
    quint64 finishedLoads() const { return m_finished; }

    void loadCounts();

    // The counts each reply gives; nothing when the reply has another shape.
    static std::optional<Counts> fromMetrics(const std::optional<QJsonValue> &data);
    static std::optional<Counts> fromProjects(const std::optional<QJsonValue> &data);
    static std::optional<Counts> fromAgenda(const std::optional<QJsonValue> &data);
    static std::optional<Counts> fromTasks(const std::optional<QJsonValue> &data);

Q_SIGNALS:
    void changed();

private:
    void apply(const Counts &counts);

    QHash<GTDListType, qint64> m_counts;
    qint64 m_totalTasks = 0;
    qint64 m_doneTasks = 0;
    quint64 m_finished = 0;
};
