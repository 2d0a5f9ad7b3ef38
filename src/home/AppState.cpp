#include "home/AppState.h"

#include "data/HalvornClient.h"
#include "data/TaskItem.h"
#include "platform/Dispatch.h"
#include "platform/ReplyReader.h"
#include "platform/RequestPools.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QThreadPool>

#include <future>

AppState &AppState::shared()
{
    static AppState *instance = new AppState;
    return *instance;
}

namespace {
// How long after a load that left a count not known the next one starts.
constexpr int retryAfterMs = 5000;

// The badges' loads have threads of their own, apart from the background
// pool: there they waited behind the pages' requests, and while halvornd
// stalls each of those holds its thread for a whole client limit, so a
// stalled halvornd showed on the badges only one or two limits late. A load
// that finds no free thread here waits only for older loads of the badges,
// which end within one limit of their start, each telling what it found.
constexpr int countLoadThreads = 4;

QThreadPool &countsPool()
{
    static QThreadPool *pool = [] {
        auto *made = new QThreadPool;
        made->setMaxThreadCount(countLoadThreads);
        if (QCoreApplication::instance())
            qAddPostRoutine([] { countsPool().waitForDone(); });
        RequestPools::add(made);
        return made;
    }();
    return *pool;
}
} // namespace

AppState::AppState(QObject *parent)
    : QObject(parent)
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(retryAfterMs);
    connect(&m_retry, &QTimer::timeout, this, &AppState::loadData);
}

std::optional<AppState::GTDMetrics> AppState::metricsFromReply(const std::optional<QJsonValue> &data)
{
    if (!data || !data->isObject())
        return std::nullopt;
    const QJsonObject o = data->toObject();
    using R = ReplyReader;
    GTDMetrics m;
    m.inbox = R::integer(o, QStringLiteral("inbox"));
    m.next = R::integer(o, QStringLiteral("next"));
    m.waiting = R::integer(o, QStringLiteral("waiting"));
    m.overdue = R::integer(o, QStringLiteral("overdue"));
    m.someday = R::integer(o, QStringLiteral("someday"));
    m.total = R::integer(o, QStringLiteral("total"));
    return m;
}

std::optional<qint64> AppState::focusFromMetricsReply(const std::optional<QJsonValue> &data)
{
    if (!data || !data->isObject())
        return std::nullopt;
    return ReplyReader::wholeNumber(data->toObject().value(QStringLiteral("focus")));
}

std::optional<qint64> AppState::focusCountFromReply(const std::optional<QJsonValue> &data)
{
    if (!data || !data->isArray())
        return std::nullopt;
    const QJsonArray rows = data->toArray();
    for (const QJsonValue &row : rows)
        if (!row.isObject())
            return std::nullopt;
    qint64 count = 0;
    for (const QJsonValue &row : rows) {
        const TaskItem task = TaskItem::fromJson(row.toObject());
        if (task.isFocus && task.state != QLatin1String("DONE"))
            ++count;
    }
    return count;
}

void AppState::loadData()
{
    const quint64 generation = ++m_generation;
    countsPool().start([this, self = QPointer(this), generation] {
        // The two questions go out side by side, so a halvornd that does not
        // answer costs the load one client limit, not one per question.
        auto referencesAsked = std::async(std::launch::async, [] { return HalvornClient::knownReferenceInboxCount(); });
        // halvornd counts the open focus entries with the others: the badge
        // needs no copy of the whole task list.
        const auto reply = HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("metrics"));
        const auto metrics = metricsFromReply(reply);
        const auto focus = focusFromMetricsReply(reply);
        const auto references = referencesAsked.get();
        runOnMain(self, [this, generation, metrics, focus, references] {
            // A load that started before the last published one is stale.
            if (generation < m_publishedGeneration)
                return;
            m_publishedGeneration = generation;
            // A count without an answer keeps its last value for its other
            // readers, but is not known until an answer comes.
            if (metrics)
                m_metrics = *metrics;
            if (focus)
                m_focusCount = *focus;
            if (references)
                m_referenceInboxCount = *references;
            m_metricsKnown = metrics.has_value();
            m_focusKnown = focus.has_value();
            m_referencesKnown = references.has_value();
            if (m_metricsKnown && m_focusKnown && m_referencesKnown)
                m_retry.stop();
            else
                m_retry.start();
            ++m_completedLoads;
            Q_EMIT changed();
            Q_EMIT loadFinished();
        });
    });
}

void AppState::halvorndUnanswered()
{
    if (!m_metricsKnown && !m_focusKnown && !m_referencesKnown)
        return;
    m_metricsKnown = false;
    m_focusKnown = false;
    m_referencesKnown = false;
    if (!m_retry.isActive())
        m_retry.start();
    Q_EMIT changed();
}

void AppState::setTargetListFilter(const std::optional<QString> &filter)
{
    if (m_targetListFilter == filter)
        return;
    m_targetListFilter = filter;
    Q_EMIT targetListFilterChanged();
}

#include "moc_AppState.cpp"
