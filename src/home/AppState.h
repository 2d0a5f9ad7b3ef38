#pragma once

#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

// The counts behind the main window's badges, shared by the whole
// application. loadData() asks halvornd on threads kept for these loads (not
// the background pool, where they would wait behind the pages' requests),
// both questions at once, and publishes on the main thread; each load
// carries a generation number, so the reply of an older load never
// overwrites a newer one. Values are only ever replaced
// by newer results. Whether the last load got each count is kept beside
// it: a count halvornd did not answer for (or not yet) is not known, and
// the badges say so instead of showing a number that may be wrong. While
// one is not known, the load is tried again a few seconds after it ended,
// so the badges come back by themselves when halvornd answers again.
class AppState : public QObject
{
    Q_OBJECT
public:
    struct GTDMetrics
    {
        qint64 inbox = 0;
        qint64 next = 0;
        qint64 waiting = 0;
        qint64 overdue = 0;
        qint64 someday = 0;
        qint64 total = 0;
        bool operator==(const GTDMetrics &) const = default;
    };

    static AppState &shared();
    explicit AppState(QObject *parent = nullptr);

    const GTDMetrics &metrics() const { return m_metrics; }
    qint64 focusCount() const { return m_focusCount; }
    qint64 referenceInboxCount() const { return m_referenceInboxCount; }
    // Whether the last published load got the metrics (the inbox count and
    // the focus count come with them) and the reference inbox's count.
    bool metricsKnown() const { return m_metricsKnown; }
    bool focusCountKnown() const { return m_focusKnown; }
    bool referenceInboxCountKnown() const { return m_referencesKnown; }
    std::optional<QString> targetListFilter() const { return m_targetListFilter; }
    // Names a list for the lists page to open; emits targetListFilterChanged
    // when the value changes, so a page already on screen follows it.
    void setTargetListFilter(const std::optional<QString> &filter);

    // Starts a refresh and returns at once.
    void loadData();
    // Another load found halvornd not answering: its counts are not known
    // now, and a refresh is tried again shortly, which brings them back once
    // halvornd answers.
    void halvorndUnanswered();
    // How many loads have published everything they found.
    quint64 completedLoads() const { return m_completedLoads; }

    // The reply readers, shared with the tests: the metrics of a "metrics"
    // reply (nothing when it is not an object), the focus count of a
    // "metrics" reply (nothing without a whole number under "focus"), and
    // the focus count of a "tasks" reply (nothing when it is not a list of
    // objects).
    static std::optional<GTDMetrics> metricsFromReply(const std::optional<QJsonValue> &data);
    static std::optional<qint64> focusFromMetricsReply(const std::optional<QJsonValue> &data);
    static std::optional<qint64> focusCountFromReply(const std::optional<QJsonValue> &data);

Q_SIGNALS:
    void changed();
    void loadFinished();
    void targetListFilterChanged();

private:
    GTDMetrics m_metrics;
    qint64 m_focusCount = 0;
    qint64 m_referenceInboxCount = 0;
    bool m_metricsKnown = false;
    bool m_focusKnown = false;
    bool m_referencesKnown = false;
    std::optional<QString> m_targetListFilter;
    QTimer m_retry;
    quint64 m_generation = 0;
    quint64 m_publishedGeneration = 0;
    quint64 m_completedLoads = 0;
};
