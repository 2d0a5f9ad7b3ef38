/*
 * Reads one JSON task row into a ProjectTaskInfo and interprets its date texts. A row is dropped
 * when its id, title or state is missing, but kept when a date is, or cannot be read.
 * parseTaskDate tries its strict patterns one after the other and leaves other texts to
 * parseOrgDate.
 */
#include "clarify/ProjectTaskInfo.h"

#include "data/SafeDateParser.h"
#include "platform/ReplyReader.h"

#include <QRegularExpression>

std::optional<ProjectTaskInfo> ProjectTaskInfo::fromRow(const QJsonObject &row)
{
    using R = ReplyReader;
    const auto id = R::optionalText(row, QStringLiteral("task_id"));
    const auto title = R::optionalText(row, QStringLiteral("title"));
    const auto state = R::optionalText(row, QStringLiteral("state"));
    if (!id || !title || !state)
        return std::nullopt;
    ProjectTaskInfo info{*id, *title, *state, std::nullopt, std::nullopt};
    if (const auto s = R::optionalText(row, QStringLiteral("scheduled")); s && !s->isEmpty())
        info.scheduled = parseTaskDate(*s);
    if (const auto d = R::optionalText(row, QStringLiteral("deadline")); d && !d->isEmpty())
        info.deadline = parseTaskDate(*d);
    return info;
}

QString ProjectTaskInfo::projectOfRow(const QJsonObject &row)
{
    const QJsonValue projectId = row.value(QStringLiteral("project_id"));
    // A null or a number is not a text, so such a row falls through to the property.
    if (projectId.isString())
        return projectId.toString();
    return ReplyReader::text(ReplyReader::object(row, QStringLiteral("properties")), QStringLiteral("PROJECT"));
}

std::optional<QDateTime> ProjectTaskInfo::parseTaskDate(const QString &text)
{
    // The patterns are anchored at both ends, so a text with anything extra, such as a weekday
    // after the date, matches none of them and reaches parseOrgDate.
    static const QRegularExpression localTimed(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2}) (\d{2}):(\d{2})$)"));
    static const QRegularExpression localDay(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})$)"));
    static const QRegularExpression instant(
        QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:?\d{2})$)"));
    const QString trimmed = text.trimmed();
    if (const auto m = localTimed.match(trimmed); m.hasMatch()) {
        const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt());
        const QDateTime moment = SafeDateParser::localMoment(day, time);
        if (moment.isValid())
            return moment;
        // The shape was right but the numbers make no valid moment, so the answer is none at once,
        // without trying the other forms.
        return std::nullopt;
    }
    if (const auto m = localDay.match(trimmed); m.hasMatch()) {
        const QDate day(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        const QDateTime moment = SafeDateParser::localMoment(day, QTime(0, 0));
        if (moment.isValid())
            return moment;
        return std::nullopt;
    }
    // halvornd's replies carry the exact instant with its zone: read it as
    // that instant, so a date-only task is its own local day east of UTC.
    if (instant.match(trimmed).hasMatch()) {
        QDateTime moment = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
        if (!moment.isValid())
            moment = QDateTime::fromString(trimmed, Qt::ISODate);
        // The day can change here: in a zone one hour ahead of UTC, 2026-03-04T23:00:00Z becomes
        // midnight on 5 March.
        if (moment.isValid())
            return moment.toLocalTime();
    }
    // Gets the text as it came, untrimmed. An instant that matched its pattern but did not parse
    // also ends up here.
    return parseOrgDate(text);
}
