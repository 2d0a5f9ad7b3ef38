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
    if (const auto whole = ReplyReader::wholeNumber(value))
        return QString::number(*whole);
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

bool projectFlag(const QJsonObject &properties, const QString &key)
{
    const QJsonValue value = properties.value(key);
    return value.isString() && value.toString().toLower() == QLatin1String("t");
}

// A decimal integer with an optional sign and nothing else.
std::optional<qint64> projectHorizon(const QJsonObject &properties)
{
    const QJsonValue value = properties.value(QStringLiteral("HORIZON"));
    if (!value.isString())
        return std::nullopt;
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = value.toString();
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 number = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}

} // namespace

// Cookies count digits of any script, as org tools do; only an ASCII total
// is read as a number.
qint64 ProjectItem::cookieTotal(const QString &rawTitle)
{
    static const QRegularExpression cookie(QStringLiteral("\\[(\\d+)/(\\d+)\\]"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = cookie.match(rawTitle);
    if (!match.hasMatch())
        return 0;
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
    static const QRegularExpression cookies(QStringLiteral("\\s*\\[\\d+/\\d+\\]"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    QString title = rawTitle;
    title.remove(cookies);
    return title;
}

ProjectItem ProjectItem::fromJson(const QJsonObject &row)
{
    using R = ReplyReader;
    ProjectItem p;
    const auto taskId = R::optionalText(row, QStringLiteral("task_id"));
    p.id = taskId ? *taskId : NewRecordId::make();
    p.taskId = taskId.value_or(QString());

    const QString rawTitle = R::text(row, QStringLiteral("title"));
    p.taskCount = cookieTotal(rawTitle);
    p.title = withoutCookies(rawTitle);

    p.file = R::text(row, QStringLiteral("file"));
    p.line = R::integer(row, QStringLiteral("line"), 1);
    p.area = R::text(row, QStringLiteral("area"));
    p.areaId = R::text(row, QStringLiteral("area_id"));

    if (const auto properties = R::optionalObject(row, QStringLiteral("properties"))) {
        for (auto it = properties->begin(); it != properties->end(); ++it)
            p.properties.insert(it.key(), projectPropertyText(it.value()));
        p.isFocus = projectFlag(*properties, QStringLiteral("FOCUS"));
        p.isEvergreen = projectFlag(*properties, QStringLiteral("EVERGREEN"));
        p.horizon = projectHorizon(*properties);
        // Projects whose area halvornd could not resolve carry it in the
        // drawer only.
        const QJsonValue area = properties->value(QStringLiteral("AREA"));
        if (area.isString() && !area.toString().isEmpty()
            && (p.areaId.isEmpty() || p.areaId == QLatin1String(".."))) {
            p.area = area.toString();
            p.areaId = area.toString().toLower();
        }
    }

    if (const auto health = R::optionalText(row, QStringLiteral("health")))
        p.health = projectHealthFromRawValue(*health);

    if (const auto description = R::optionalText(row, QStringLiteral("description")))
        p.description = *description;
    else if (p.properties.contains(QStringLiteral("DESCRIPTION")))
        p.description = p.properties.value(QStringLiteral("DESCRIPTION"));
    else
        p.description = p.properties.value(QStringLiteral("OUTCOME"));

    if (const auto links = R::optionalText(row, QStringLiteral("links")))
        p.links = *links;
    else
        p.links = p.properties.value(QStringLiteral("LINKS"));

    p.deadline = ReplyDates::internet(row, QStringLiteral("deadline"));
    p.scheduled = ReplyDates::internet(row, QStringLiteral("scheduled"));
    p.nextCount = R::integer(row, QStringLiteral("next_count"), 0);
    // halvornd counts the project's tasks itself; the heading's cookie is
    // only what the file last said (and most projects have none).
    p.taskCount = R::integer(row, QStringLiteral("task_count"), p.taskCount);
    p.waitingCount = R::integer(row, QStringLiteral("waiting_count"), 0);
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
    row.completedCount = 0;
    row.nextCount = nextCount;
    return row;
}
