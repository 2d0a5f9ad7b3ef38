/*
 * Turns one row of the projects reply into a project record in two steps. The JSON is first read
 * into a Source, which keeps a missing member apart from an empty one where the difference counts,
 * and fromSource then derives the record. Compact rows enter at the second step, so the rules on
 * flags, drawer fallbacks and counts belong there and not in the JSON reading. The rules on stuck
 * and considered projects are static, so they also work on bare values without a record.
 */
#include "data/ProjectItem.h"

#include "data/NewRecordId.h"
#include "data/ReplyDates.h"
#include "platform/ReplyReader.h"

#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// A property value as text: strings unchanged, numbers as their digits,
// anything else as its compact JSON.
QString projectPropertyText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    // Tried before the general number case, because 17 significant digits would put an 18-digit
    // whole number into exponent form.
    if (const auto whole = ReplyReader::wholeNumber(value))
        return QString::number(*whole);
    // Seventeen significant digits bring a double back exactly, at the price of texts such as
    // 0.10000000000000001 for 0.1.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isNull())
        return QStringLiteral("null");
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    return QString();
}

// A drawer value that was a text, else nothing.
std::optional<QString> projectTextProperty(const ProjectItem::Source &source, const QString &key)
{
    const auto it = source.properties.constFind(key);
    // Values that were not text sit in properties as text too, so only the key set tells them
    // apart: a HORIZON of "5" is returned, a bare 5 is not.
    if (it == source.properties.cend() || source.nonTextProperties.contains(key))
        return std::nullopt;
    return *it;
}

bool projectFlag(const ProjectItem::Source &source, const QString &key)
{
    const auto value = projectTextProperty(source, key);
    // Only "t" or "T" sets a flag; "true", an empty text and a missing key all leave it off.
    return value && value->toLower() == QLatin1String("t");
}

// A decimal integer with an optional sign and nothing else.
std::optional<qint64> projectHorizon(const ProjectItem::Source &source)
{
    const auto value = projectTextProperty(source, QStringLiteral("HORIZON"));
    if (!value)
        return std::nullopt;
    // toLongLong skips blanks around a number, so it is the pattern that refuses a text such as "
    // 5".
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!decimal.match(*value).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 number = value->toLongLong(&ok);
    // A number too large for 64 bits leaves the horizon unset rather than clipped.
    if (!ok)
        return std::nullopt;
    return number;
}

} // namespace

// Cookies count digits of any script, as org tools do; only an ASCII total
// is read as a number.
qint64 ProjectItem::cookieTotal(const QString &rawTitle)
{
    if (!rawTitle.contains(QLatin1Char('/')))
        return 0; // no cookie: the pattern is not run for every title
    static const QRegularExpression cookie(QStringLiteral("\\[(\\d+)/(\\d+)\\]"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = cookie.match(rawTitle);
    if (!match.hasMatch())
        return 0;
    // Takes off the brackets: "[3/7]" has 5 characters, so mid(1, 3) gives "3/7", which splits
    // into "3" and "7".
    const QString inner = match.captured(0).mid(1, match.captured(0).size() - 2);
    const QStringList pieces = inner.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return 0;
    // \d also matches digits of other scripts; only ASCII digits count.
    static const QRegularExpression ascii(QStringLiteral("^[0-9]+$"));
    if (!ascii.match(pieces.at(1)).hasMatch())
        return 0;
    bool ok = false;
    const qint64 total = pieces.at(1).toLongLong(&ok);
    return ok ? total : 0;
}

QString ProjectItem::withoutCookies(const QString &rawTitle)
{
    if (!rawTitle.contains(QLatin1Char('/')))
        return rawTitle;
    // The blanks before a cookie go with it, so "Plan [3/7] trip" becomes "Plan trip" with a
    // single blank.
    static const QRegularExpression cookies(QStringLiteral("\\s*\\[\\d+/\\d+\\]"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    QString title = rawTitle;
    title.remove(cookies);
    return title;
}

bool ProjectItem::isStuck(const QString &state, qint64 nextCount)
{
    // Any other state counts as open, including the empty one that the member overload passes.
    if (state == QLatin1String("DONE") || state == QLatin1String("CANCELLED"))
        return false;
    return nextCount == 0;
}

bool ProjectItem::isReminderList(const QString &areaId)
{
    return areaId.compare(QLatin1String("reminders"), Qt::CaseInsensitive) == 0;
}

bool ProjectItem::isConsidered(const QString &areaId, const QString &title, const QSet<QString> &enabledLists)
{
    // The title must match an enabled list exactly, whereas the area id is compared without regard
    // to letter case.
    return !isReminderList(areaId) || enabledLists.contains(title);
}

ProjectItem ProjectItem::fromJson(const QJsonObject &row)
{
    using R = ReplyReader;
    Source source;
    source.taskId = R::optionalText(row, QStringLiteral("task_id"));
    source.rawTitle = R::text(row, QStringLiteral("title"));
    source.file = R::text(row, QStringLiteral("file"));
    source.line = R::integer(row, QStringLiteral("line"), 1);
    source.area = R::text(row, QStringLiteral("area"));
    source.areaId = R::text(row, QStringLiteral("area_id"));
    // The drawer is kept whole as text, with the keys of non-text values noted beside it. Flags,
    // horizon and area can then insist on real text, while description and links take whatever
    // text the drawer holds.
    if (const auto properties = R::optionalObject(row, QStringLiteral("properties"))) {
        for (auto it = properties->begin(); it != properties->end(); ++it) {
            source.properties.insert(it.key(), projectPropertyText(it.value()));
            if (!it.value().isString())
                source.nonTextProperties.insert(it.key());
        }
    }
    source.health = R::optionalText(row, QStringLiteral("health"));
    source.description = R::optionalText(row, QStringLiteral("description"));
    source.links = R::optionalText(row, QStringLiteral("links"));
    source.deadline = ReplyDates::internet(row, QStringLiteral("deadline"));
    source.scheduled = ReplyDates::internet(row, QStringLiteral("scheduled"));
    source.nextCount = R::integer(row, QStringLiteral("next_count"), 0);
    // Stays optional so that fromSource can tell a missing count, which falls back to the cookie,
    // from a count of 0, which stands.
    source.taskCount = R::optionalInteger(row, QStringLiteral("task_count"));
    source.waitingCount = R::integer(row, QStringLiteral("waiting_count"), 0);
    return fromSource(std::move(source));
}

ProjectItem ProjectItem::fromSource(Source source)
{
    ProjectItem p;
    // Equality and hashing go by id, so a row without a task id is given a made one; taskId stays
    // empty to show that none came with the row.
    p.id = source.taskId ? *source.taskId : NewRecordId::make();
    p.taskId = source.taskId.value_or(QString());

    // Both lines read the raw title, since the total is gone once the cookies are cut out.
    p.taskCount = cookieTotal(source.rawTitle);
    p.title = withoutCookies(source.rawTitle);

    p.file = std::move(source.file);
    p.line = source.line;
    p.area = std::move(source.area);
    p.areaId = std::move(source.areaId);

    // Flags, horizon and area are looked up in source.properties, so they must be read before the
    // drawer is moved into the record below. After the move, the fallbacks read p.properties
    // instead.
    p.isFocus = projectFlag(source, QStringLiteral("FOCUS"));
    p.isEvergreen = projectFlag(source, QStringLiteral("EVERGREEN"));
    p.horizon = projectHorizon(source);
    // Projects whose area halvornd could not resolve carry it in the
    // drawer only.
    const auto area = projectTextProperty(source, QStringLiteral("AREA"));
    // With an area id of ".." or none, a drawer AREA of "Work" gives the area "Work" and the id
    // "work". An area id that was resolved is left alone.
    if (area && !area->isEmpty() && (p.areaId.isEmpty() || p.areaId == QLatin1String(".."))) {
        p.area = *area;
        p.areaId = area->toLower();
    }
    p.properties = std::move(source.properties);

    // A text that is none of the known values leaves the health unset, just like a missing one.
    if (source.health)
        p.health = projectHealthFromRawValue(*source.health);

    // Presence decides, not content: a description that is present but empty is kept, and an empty
    // DESCRIPTION in the drawer still keeps OUTCOME from being used.
    if (source.description)
        p.description = *source.description;
    else if (p.properties.contains(QStringLiteral("DESCRIPTION")))
        p.description = p.properties.value(QStringLiteral("DESCRIPTION"));
    else
        p.description = p.properties.value(QStringLiteral("OUTCOME"));

    if (source.links)
        p.links = *source.links;
    else
        p.links = p.properties.value(QStringLiteral("LINKS"));

    p.deadline = source.deadline;
    p.scheduled = source.scheduled;
    p.nextCount = source.nextCount;
    // halvornd counts the project's tasks itself; the heading's cookie is
    // only what the file last said (and most projects have none).
    p.taskCount = source.taskCount.value_or(p.taskCount);
    p.waitingCount = source.waitingCount;
    return p;
}

GTDProjectRowDataProtocol ProjectItem::rowData() const
{
    GTDProjectRowDataProtocol row;
    row.id = id;
    row.title = title;
    row.areaId = areaId;
    row.areaName = area;
    row.file = file;
    row.line = line;
    row.isFocus = isFocus;
    row.taskCount = taskCount;
    // The record holds a total but no number of finished tasks, so the row gets zero.
    row.completedCount = 0;
    row.nextCount = nextCount;
    return row;
}
