#include "data/ProjectListReader.h"

#include "data/ReplyDates.h"
#include "data/SocketReplyText.h"

#include <QJsonArray>
#include <QJsonObject>

#include <simdjson.h>

#include <string_view>

namespace {

// The ProjectItem::Source member each field of the compact form fills.
enum class ProjectColumn { Id, Title, File, Line, Area, AreaId, Properties, Health, Description, Links, Deadline,
                           Scheduled, NextCount, TaskCount, WaitingCount, Unknown };

struct ProjectColumnName
{
    const char *name;
    ProjectColumn column;
};

constexpr ProjectColumnName projectListColumns[] = {
    {"task_id", ProjectColumn::Id}, {"title", ProjectColumn::Title}, {"file", ProjectColumn::File},
    {"line", ProjectColumn::Line}, {"area", ProjectColumn::Area}, {"area_id", ProjectColumn::AreaId},
    {"properties", ProjectColumn::Properties}, {"health", ProjectColumn::Health},
    {"description", ProjectColumn::Description}, {"links", ProjectColumn::Links},
    {"deadline", ProjectColumn::Deadline}, {"scheduled", ProjectColumn::Scheduled},
    {"next_count", ProjectColumn::NextCount}, {"task_count", ProjectColumn::TaskCount},
    {"waiting_count", ProjectColumn::WaitingCount},
};

ProjectColumn projectColumnNamed(std::string_view name)
{
    for (const ProjectColumnName &c : projectListColumns)
        if (name == c.name)
            return c.column;
    return ProjectColumn::Unknown;
}

QString projectTextOf(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::optional<std::string_view> projectStringValue(simdjson::dom::element value)
{
    std::string_view text;
    if (value.get_string().get(text))
        return std::nullopt;
    return text;
}

std::optional<QString> projectOptionalText(simdjson::dom::element value)
{
    const auto text = projectStringValue(value);
    return text ? std::optional<QString>(projectTextOf(*text)) : std::nullopt;
}

std::optional<qint64> projectWholeNumber(simdjson::dom::element value)
{
    int64_t number = 0;
    if (value.get_int64().get(number))
        return std::nullopt;
    return number;
}

std::optional<QDateTime> projectDateValue(simdjson::dom::element value)
{
    const auto text = projectStringValue(value);
    if (!text)
        return std::nullopt;
    return ReplyDates::parseInternetDateTime(QByteArrayView(text->data(), qsizetype(text->size())));
}

void projectFillColumn(ProjectItem::Source &s, ProjectColumn column, simdjson::dom::element value)
{
    switch (column) {
    case ProjectColumn::Id:
        s.taskId = projectOptionalText(value);
        return;
    case ProjectColumn::Title:
        s.rawTitle = projectOptionalText(value).value_or(QString());
        return;
    case ProjectColumn::File:
        s.file = projectOptionalText(value).value_or(QString());
        return;
    case ProjectColumn::Line:
        s.line = projectWholeNumber(value).value_or(1);
        return;
    case ProjectColumn::Area:
        s.area = projectOptionalText(value).value_or(QString());
        return;
    case ProjectColumn::AreaId:
        s.areaId = projectOptionalText(value).value_or(QString());
        return;
    case ProjectColumn::Properties: {
        simdjson::dom::object drawer;
        if (value.get_object().get(drawer))
            return;
        for (const auto field : drawer) {
            const QString key = projectTextOf(field.key);
            if (const auto text = projectStringValue(field.value)) {
                s.properties.insert(key, projectTextOf(*text));
            } else {
                s.properties.insert(key, QString::fromStdString(simdjson::minify(field.value)));
                s.nonTextProperties.insert(key);
            }
        }
        return;
    }
    case ProjectColumn::Health:
        s.health = projectOptionalText(value);
        return;
    case ProjectColumn::Description:
        s.description = projectOptionalText(value);
        return;
    case ProjectColumn::Links:
        s.links = projectOptionalText(value);
        return;
    case ProjectColumn::Deadline:
        s.deadline = projectDateValue(value);
        return;
    case ProjectColumn::Scheduled:
        s.scheduled = projectDateValue(value);
        return;
    case ProjectColumn::NextCount:
        s.nextCount = projectWholeNumber(value).value_or(0);
        return;
    case ProjectColumn::TaskCount:
        s.taskCount = projectWholeNumber(value);
        return;
    case ProjectColumn::WaitingCount:
        s.waitingCount = projectWholeNumber(value).value_or(0);
        return;
    case ProjectColumn::Unknown:
        return;
    }
}

std::optional<QList<ProjectItem>> projectCompactRows(simdjson::dom::object data)
{
    simdjson::dom::array fields, rows;
    if (data["fields"].get_array().get(fields) || data["rows"].get_array().get(rows))
        return std::nullopt;
    QList<ProjectColumn> columns;
    for (simdjson::dom::element field : fields) {
        const auto name = projectStringValue(field);
        columns.append(name ? projectColumnNamed(*name) : ProjectColumn::Unknown);
    }
    QList<ProjectItem> items;
    items.reserve(qsizetype(rows.size()));
    for (simdjson::dom::element rowValue : rows) {
        simdjson::dom::array row;
        if (rowValue.get_array().get(row))
            return std::nullopt;
        ProjectItem::Source source;
        qsizetype at = 0;
        for (simdjson::dom::element value : row) {
            if (at < columns.size())
                projectFillColumn(source, columns.at(at), value);
            ++at;
        }
        items.append(ProjectItem::fromSource(std::move(source)));
    }
    return items;
}

// The whole project objects of a halvornd without the compact form.
std::optional<QList<ProjectItem>> projectObjectRows(const QByteArray &reply)
{
    const auto object = SocketReplyText::object(reply);
    if (!object)
        return std::nullopt;
    const QJsonArray rows = object->value(QStringLiteral("data")).toArray();
    QList<ProjectItem> items;
    items.reserve(rows.size());
    for (const QJsonValue &row : rows) {
        if (!row.isObject())
            return std::nullopt;
        items.append(ProjectItem::fromJson(row.toObject()));
    }
    return items;
}

} // namespace

QStringList ProjectListReader::fields()
{
    QStringList names;
    for (const ProjectColumnName &c : projectListColumns)
        names.append(QString::fromLatin1(c.name));
    return names;
}

HalvornRequest ProjectListReader::request()
{
    return HalvornRequest::gtd(QStringLiteral("projects"),
                               QJsonObject{{QStringLiteral("fields"), QJsonArray::fromStringList(fields())}});
}

std::optional<QList<ProjectItem>> ProjectListReader::read(const QByteArray &reply)
{
    simdjson::dom::parser parser;
    simdjson::dom::object envelope;
    if (parser.parse(reply.constData(), size_t(reply.size())).get_object().get(envelope))
        return std::nullopt;
    bool success = false;
    if (envelope["success"].get_bool().get(success) || !success)
        return std::nullopt;
    simdjson::dom::element data;
    if (envelope["data"].get(data))
        return std::nullopt;
    if (data.is_object())
        return projectCompactRows(data.get_object().value_unsafe());
    if (data.is_array())
        return projectObjectRows(reply);
    return std::nullopt;
}
