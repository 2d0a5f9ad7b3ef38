#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QObject>
#include <QPointer>

#include <optional>

// The counts of the welcome window, loaded from halvornd in the background
// and published on the main thread: the metrics reply's inbox, next, waiting
// and overdue counts, the focus tasks and the tasks scheduled or due today.
class WelcomeViewModel : public QObject
{
    Q_OBJECT
public:
    struct Metrics
    {
        qint64 inbox = 0;
        qint64 next = 0;
        qint64 waiting = 0;
        qint64 overdue = 0;
    };
    struct TaskCounts
    {
        qint64 focus = 0;
        qint64 today = 0;
    };

    explicit WelcomeViewModel(QObject *parent = nullptr);

    qint64 inboxCount() const { return m_inbox; }
    qint64 nextCount() const { return m_next; }
    qint64 waitingCount() const { return m_waiting; }
    qint64 overdueCount() const { return m_overdue; }
    qint64 focusCount() const { return m_focus; }
    qint64 todayCount() const { return m_today; }
    QString greeting() const;

    // Returns at once; the counts arrive later (changed()).
    void loadStats();

    static std::optional<Metrics> metricsFromReply(const std::optional<QJsonValue> &data);
    // Focus: "FOCUS" of "properties" is "t" in either case. Today: the
    // scheduled instant, else the deadline, lies within the local day of
    // `now`; any state counts.
    static std::optional<TaskCounts> taskCountsFromReply(const std::optional<QJsonValue> &data, const QDateTime &now);

Q_SIGNALS:
    void changed();

private:
    qint64 m_inbox = 0;
    qint64 m_next = 0;
    qint64 m_waiting = 0;
    qint64 m_overdue = 0;
    qint64 m_focus = 0;
    qint64 m_today = 0;
};
