/*
 * Builds a calendar event from one JSON row, accepting two spellings for the dates and the all-day
 * flag.
 */
#include "data/agenda/CalendarEvent.h"

#include "data/NewRecordId.h"
#include "data/ReplyDates.h"
#include "platform/ReplyReader.h"

namespace {
// A string under the first key wins even when it is empty: "start": "" gives no date although
// "startDate" is filled. The fallback key is read when the first is missing or not a string.
std::optional<QDateTime> eventDate(const QJsonObject &row, const QString &key, const QString &fallbackKey)
{
    const QString text = row.value(key).isString() ? row.value(key).toString()
                                                   : ReplyReader::text(row, fallbackKey);
    if (text.isEmpty())
        return std::nullopt;
    return ReplyDates::parseInternetDateTime(text);
}
} // namespace

std::optional<CalendarEvent> CalendarEvent::fromJson(const QJsonObject &row)
{
    using R = ReplyReader;
    const auto title = R::optionalText(row, QStringLiteral("title"));
    if (!title)
        return std::nullopt;
    CalendarEvent e;
    e.title = *title;
    e.id = R::optionalText(row, QStringLiteral("id")).value_or(NewRecordId::make());
    e.calendar = R::text(row, QStringLiteral("calendar"));
    e.calendarId = R::text(row, QStringLiteral("calendar_id"));
    e.location = R::optionalText(row, QStringLiteral("location"));
    if (const auto allDay = R::optionalBoolean(row, QStringLiteral("is_all_day")))
        e.isAllDay = *allDay;
    else
        e.isAllDay = R::boolean(row, QStringLiteral("isAllDay"));
    // The start must be settled before the end, whose fallback counts from it: a start of 09:00
    // without an end gives 10:00.
    e.startDate = eventDate(row, QStringLiteral("start"), QStringLiteral("startDate"))
                      .value_or(QDateTime::currentDateTimeUtc());
    e.endDate = eventDate(row, QStringLiteral("end"), QStringLiteral("endDate")).value_or(e.startDate.addSecs(3600));
    return e;
}
