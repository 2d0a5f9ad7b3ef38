/*
 * Fetches the welcome window's counts in a background job and hands them to the main thread.
 * loadStats() makes two queries in turn, and the static functions turn each reply into a struct,
 * or into nothing if its shape is wrong. A usable reply is copied into the members on the main
 * thread and announced with changed(), so one failed query leaves the other's counts unaffected.
 */
#include "home/WelcomeViewModel.h"

#include "data/HalvornClient.h"
#include "data/ReplyDates.h"
#include "home/HomeGreeting.h"
#include "platform/Dispatch.h"
#include "platform/ReplyReader.h"

#include <QJsonArray>
#include <QJsonObject>

WelcomeViewModel::WelcomeViewModel(QObject *parent)
    : QObject(parent)
{
}

QString WelcomeViewModel::greeting() const
{
    return HomeGreeting::now();
}

std::optional<WelcomeViewModel::Metrics> WelcomeViewModel::metricsFromReply(const std::optional<QJsonValue> &data)
{
    // An empty result means "no usable reply", which loadStats() tells apart from real zeros: it
    // then keeps the earlier counts.
    if (!data || !data->isObject())
        return std::nullopt;
    const QJsonObject o = data->toObject();
    using R = ReplyReader;
    // Filled by position, so the order must follow the fields of Metrics.
    return Metrics{R::integer(o, QStringLiteral("inbox")), R::integer(o, QStringLiteral("next")),
                   R::integer(o, QStringLiteral("waiting")), R::integer(o, QStringLiteral("overdue"))};
}

std::optional<WelcomeViewModel::TaskCounts> WelcomeViewModel::taskCountsFromReply(const std::optional<QJsonValue> &data,
                                                                                  const QDateTime &now)
{
    if (!data || !data->isArray())
        return std::nullopt;
    const QJsonArray rows = data->toArray();
    // One row that isn't an object rejects the whole reply, so no partial count is published. An
    // empty array passes and gives two zeros.
    for (const QJsonValue &row : rows)
        if (!row.isObject())
            return std::nullopt;
    // The day includes its start and excludes its end: at 15:30 on a Tuesday it runs from Tuesday
    // 00:00 up to, but not including, Wednesday 00:00. The end comes from the next date, not from
    // adding 24 hours, because a day with a clock change is shorter or longer.
    const QDateTime start = now.toLocalTime().date().startOfDay();
    const QDateTime end = now.toLocalTime().date().addDays(1).startOfDay();
    TaskCounts counts;
    for (const QJsonValue &value : rows) {
        const QJsonObject row = value.toObject();
        const QJsonValue properties = row.value(QStringLiteral("properties"));
        if (properties.isObject()) {
            const QJsonValue focus = properties.toObject().value(QStringLiteral("FOCUS"));
            if (focus.isString() && focus.toString().toLower() == QLatin1String("t"))
                ++counts.focus;
        }
        // The deadline counts only when there is no scheduled instant: a task scheduled for
        // yesterday and due today is not counted.
        std::optional<QDateTime> instant = ReplyDates::internet(row, QStringLiteral("scheduled"));
        if (!instant)
            instant = ReplyDates::internet(row, QStringLiteral("deadline"));
        if (instant && *instant >= start && *instant < end)
            ++counts.today;
    }
    return counts;
}

void WelcomeViewModel::loadStats()
{
    // The view model may be deleted while the job runs. The guarded pointer then becomes null, and
    // the blocks on the main thread check it before they write the members.
    QPointer<WelcomeViewModel> self(this);
    runInBackground([self] {
        const auto metrics = metricsFromReply(HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("metrics")));
        if (metrics)
            runOnMain(self, [self, metrics] {
                if (!self)
                    return;
                self->m_inbox = metrics->inbox;
                self->m_next = metrics->next;
                self->m_waiting = metrics->waiting;
                self->m_overdue = metrics->overdue;
                Q_EMIT self->changed();
            });
        const auto counts = taskCountsFromReply(HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("tasks")),
                                                QDateTime::currentDateTime());
        if (counts)
            runOnMain(self, [self, counts] {
                if (!self)
                    return;
                self->m_focus = counts->focus;
                self->m_today = counts->today;
                Q_EMIT self->changed();
            });
    });
}

#include "moc_WelcomeViewModel.cpp"
