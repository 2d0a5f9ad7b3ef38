/*
 * Reads one task row into a FocusTaskData, filling gaps with defaults and reducing the deadline to
 * a day.
 */
#include "review/FocusTaskData.h"

#include "data/NewRecordId.h"
#include "data/ReplyDates.h"
#include "platform/ReplyReader.h"

FocusTaskData FocusTaskData::fromJson(const QJsonObject &row)
{
    using R = ReplyReader;
    FocusTaskData t;
    t.id = R::optionalText(row, QStringLiteral("task_id")).value_or(NewRecordId::make());
    t.title = R::text(row, QStringLiteral("title"));
    t.state = R::text(row, QStringLiteral("state"), QStringLiteral("TODO"));
    t.file = R::text(row, QStringLiteral("file"));
    t.line = R::integer(row, QStringLiteral("line"), 1);
    const QString deadline = R::text(row, QStringLiteral("deadline"));
    // An instant is moved to local time before its day is taken: 22:30 UTC on the 4th is the 5th
    // two hours further east. Text that fits neither form leaves the deadline unset.
    if (const auto instant = ReplyDates::parseInternetDateTime(deadline)) {
        t.deadline = instant->toLocalTime().date();
    } else {
        // A plain calendar day is that day.
        const QDate day = QDate::fromString(deadline, QStringLiteral("yyyy-MM-dd"));
        if (day.isValid())
            t.deadline = day;
    }
    return t;
}
