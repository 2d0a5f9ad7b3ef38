/*
 * Copies halvornd's metric counts from a JSON reply into a plain struct, reading each through one
 * helper that falls back to 0, so an incomplete reply still yields a usable summary.
 */
#include "data/GTDMetricsSummary.h"

#include "platform/ReplyReader.h"

GTDMetricsSummary GTDMetricsSummary::fromJson(const QJsonObject &o)
{
    const auto count = [&o](const char *key) { return ReplyReader::integer(o, QLatin1String(key), 0); };
    GTDMetricsSummary m;
    m.inbox = count("inbox");
    m.next = count("next");
    m.waiting = count("waiting");
    m.scheduled = count("scheduled");
    m.someday = count("someday");
    m.projects = count("projects");
    m.overdue = count("overdue");
    m.dueToday = count("due_today");
    m.dueSoon = count("due_soon");
    m.focus = count("focus");
    return m;
}
