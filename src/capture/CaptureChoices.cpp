/*
 * Gathers what the capture forms offer and turns the daemons' JSON into typed lists. The load
 * functions send the queries and pass each reply to a reader that does no I/O of its own. A reader
 * returns nullopt for a reply of the wrong shape and an empty list for a valid one without usable
 * rows; the load functions fold both into an empty list. loadUniversal leaves calendars and
 * delegates unfilled.
 */
#include "capture/CaptureChoices.h"

#include "data/BridgeClient.h"
#include "data/HalvornClient.h"

#include <QJsonArray>
#include <QJsonObject>

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

CaptureChoices CaptureChoices::loadUniversal()
{
    return loadUniversal(HalvornClient::timeout());
}

CaptureChoices CaptureChoices::loadUniversal(std::chrono::milliseconds within)
{
    // The three sources are asked side by side, each on a thread of its own,
    // and the choices are taken at one deadline: a stalled halvornd costs the
    // form one time limit, not one per source, and a load that has not come
    // back by then (it goes on, unheard) gives no choices.
    struct Pending
    {
        // Guards both choices and left. The struct is shared with the threads because one of them
        // may finish after the caller has returned.
        std::mutex lock;
        std::condition_variable arrived;
        CaptureChoices choices;
        int left = 3;
    };
    const auto pending = std::make_shared<Pending>();
    const auto ask = [pending](std::function<void(CaptureChoices &)> load) {
        std::thread([pending, load = std::move(load)] {
            // Each thread loads into a part of its own without holding the lock, so a slow query
            // holds up neither the other sources nor the waiting caller.
            CaptureChoices part;
            load(part);
            std::lock_guard guard(pending->lock);
            // A part has just one list filled, so empty lists are passed over; assigning them
            // would wipe what another thread has already delivered.
            if (!part.areas.isEmpty())
                pending->choices.areas = std::move(part.areas);
            if (!part.projects.isEmpty())
                pending->choices.projects = std::move(part.projects);
            if (!part.tags.isEmpty())
                pending->choices.tags = std::move(part.tags);
            // Counted down under the same lock and after the merge, so zero means that all three
            // results are in place.
            --pending->left;
            pending->arrived.notify_all();
        }).detach();
    };
    ask([](CaptureChoices &c) {
        c.areas = areasFromConfig(HalvornClient::query(QStringLiteral("config"), QStringLiteral("get")))
                      .value_or(QList<GTDAreaRef>());
    });
    ask([](CaptureChoices &c) {
        c.projects = projectsFrom(HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("projects")))
                         .value_or(QList<GTDProjectRef>());
    });
    ask([](CaptureChoices &c) {
        c.tags = tagsFrom(HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("tags"))).value_or(QStringList());
    });
    std::unique_lock guard(pending->lock);
    // The predicate covers spurious wake-ups and threads that finished before the wait began. With
    // a limit of 2000 ms, areas after 50, tags after 80 and projects stalled, the wait ends at
    // 2000 and projects stay empty.
    pending->arrived.wait_for(guard, within, [&] { return pending->left == 0; });
    // The copy is made while the lock is still held, so a late thread cannot change the lists
    // halfway through.
    return pending->choices;
}

QList<CalendarInfo> CaptureChoices::loadCalendars()
{
    return calendarsFrom(BridgeClient::query(QStringLiteral("calendar"), QStringLiteral("calendars")))
        .value_or(QList<CalendarInfo>());
}

std::optional<QList<GTDAreaRef>> CaptureChoices::areasFromConfig(const std::optional<QJsonValue> &data)
{
    if (!data || !data->isObject())
        return std::nullopt;
    const QJsonValue rows = data->toObject().value(QStringLiteral("areas"));
    if (!rows.isArray())
        return std::nullopt;
    QList<GTDAreaRef> areas;
    for (const QJsonValue &row : rows.toArray()) {
        if (!row.isObject())
            continue;
        const QJsonObject object = row.toObject();
        if (!object.value(QStringLiteral("id")).isString())
            continue;
        GTDAreaRef area = GTDAreaRef::fromJson(object);
        if (!object.value(QStringLiteral("name")).isString())
            area.name = area.id;
        areas.append(area);
    }
    return areas;
}

std::optional<QList<GTDProjectRef>> CaptureChoices::projectsFrom(const std::optional<QJsonValue> &data, bool skipDone)
{
    if (!data || !data->isArray())
        return std::nullopt;
    QList<GTDProjectRef> projects;
    for (const QJsonValue &row : data->toArray()) {
        if (!row.isObject())
            continue;
        const QJsonObject object = row.toObject();
        if (!object.value(QStringLiteral("task_id")).isString())
            continue;
        const QJsonValue state = object.value(QStringLiteral("state"));
        // A row whose state is missing or not a text is kept even when done rows are to be
        // skipped.
        if (skipDone && state.isString() && state.toString() == QLatin1String("DONE"))
            continue;
        projects.append(GTDProjectRef::fromJson(object));
    }
    return projects;
}

std::optional<QStringList> CaptureChoices::tagsFrom(const std::optional<QJsonValue> &data)
{
    if (!data || !data->isArray())
        return std::nullopt;
    QStringList tags;
    for (const QJsonValue &tag : data->toArray()) {
        // Stricter than the row readers: a single entry that is not a text rejects the whole reply
        // instead of being skipped.
        if (!tag.isString())
            return std::nullopt;
        tags.append(tag.toString());
    }
    // QString's plain ordering compares character codes, so "Zoo" comes before "apple".
    std::sort(tags.begin(), tags.end());
    return tags;
}

std::optional<QList<CalendarInfo>> CaptureChoices::calendarsFrom(const std::optional<QJsonObject> &reply)
{
    if (!reply)
        return std::nullopt;
    // This reader takes the whole reply and unwraps "data" itself, while the others are handed the
    // data value directly.
    const QJsonValue data = reply->value(QStringLiteral("data"));
    if (!data.isObject())
        return std::nullopt;
    const QJsonValue rows = data.toObject().value(QStringLiteral("calendars"));
    if (!rows.isArray())
        return std::nullopt;
    QList<CalendarInfo> calendars;
    for (const QJsonValue &row : rows.toArray()) {
        if (row.isObject())
            calendars.append(CalendarInfo::fromJson(row.toObject()));
    }
    return calendars;
}

std::optional<QStringList> CaptureChoices::delegatesFromConfig(const std::optional<QJsonValue> &data)
{
    if (!data || !data->isObject())
        return std::nullopt;
    const QJsonValue rows = data->toObject().value(QStringLiteral("delegates"));
    if (!rows.isArray())
        return std::nullopt;
    QStringList names;
    for (const QJsonValue &row : rows.toArray()) {
        // toObject() gives an empty object for a row of another type, so such a row has no name
        // and is skipped.
        const QJsonValue name = row.toObject().value(QStringLiteral("name"));
        if (name.isString())
            names.append(name.toString());
    }
    return names;
}
