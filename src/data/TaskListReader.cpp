#include "data/TaskListReader.h"

#include "data/NewRecordId.h"
#include "data/ReplyDates.h"
#include "data/SocketReplyText.h"

#include <QJsonArray>

#include <simdjson.h>

#include <string_view>
#include <unordered_map>

namespace {

// The TaskItem member each field of the compact form fills.
enum class TaskColumn { Id, Title, Description, Links, State, File, Line, Project, ProjectId, Area, AreaId,
                        Tags, FocusProperty, LinksProperty, ProjectProperty, Scheduled, Deadline, CreatedAt,
                        Unknown };

struct ColumnName
{
    const char *name;
    TaskColumn column;
};

constexpr ColumnName taskListColumns[] = {
    {"task_id", TaskColumn::Id}, {"title", TaskColumn::Title}, {"description", TaskColumn::Description},
    {"links", TaskColumn::Links}, {"state", TaskColumn::State}, {"file", TaskColumn::File},
    {"line", TaskColumn::Line}, {"project", TaskColumn::Project}, {"project_id", TaskColumn::ProjectId},
    {"area", TaskColumn::Area}, {"area_id", TaskColumn::AreaId}, {"tags", TaskColumn::Tags},
    {"scheduled", TaskColumn::Scheduled}, {"deadline", TaskColumn::Deadline}, {"created_at", TaskColumn::CreatedAt},
    // What TaskItem::fromJson reads of the properties: focus from FOCUS, and
    // LINKS and PROJECT where the members of those names are empty.
    {"properties.FOCUS", TaskColumn::FocusProperty}, {"properties.LINKS", TaskColumn::LinksProperty},
    {"properties.PROJECT", TaskColumn::ProjectProperty},
};

TaskColumn columnNamed(std::string_view name)
{
    for (const ColumnName &c : taskListColumns)
        if (name == c.name)
            return c.column;
    return TaskColumn::Unknown;
}

// One QString per distinct text of a reply, for the members whose texts
// repeat over the rows.
class SharedTexts
{
public:
    QString of(std::string_view text)
    {
        if (text.empty())
            return {};
        const auto it = m_texts.find(text);
        if (it != m_texts.end())
            return it->second;
        QString value = QString::fromUtf8(text.data(), qsizetype(text.size()));
        m_texts.emplace(text, value);
        return value;
    }

private:
    // The views point into the parser's string buffer, alive while the reply is read.
    std::unordered_map<std::string_view, QString> m_texts;
};

QString textOf(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// A string value, or nothing for null and anything else.
std::optional<std::string_view> stringValue(simdjson::dom::element value)
{
    std::string_view text;
    if (value.get_string().get(text))
        return std::nullopt;
    return text;
}

std::optional<QDateTime> dateValue(simdjson::dom::element value)
{
    const auto text = stringValue(value);
    if (!text)
        return std::nullopt;
    return ReplyDates::parseInternetDateTime(QByteArrayView(text->data(), qsizetype(text->size())));
}

// What one row holds besides the record's own members.
struct RowExtras
{
    bool hasId = false;
    std::string_view linksProperty;
    std::string_view projectProperty;
};

void fillColumn(TaskItem &t, TaskColumn column, simdjson::dom::element value, SharedTexts &shared, RowExtras &extras)
{
    switch (column) {
    case TaskColumn::Id:
        if (const auto text = stringValue(value)) {
            t.taskId = textOf(*text);
            t.id = t.taskId;
            extras.hasId = true;
        }
        return;
    case TaskColumn::Title:
        t.title = textOf(stringValue(value).value_or(std::string_view()));
        return;
    case TaskColumn::Description:
        t.description = textOf(stringValue(value).value_or(std::string_view()));
        return;
    case TaskColumn::Links:
        t.links = textOf(stringValue(value).value_or(std::string_view()));
        return;
    case TaskColumn::State:
        if (const auto text = stringValue(value))
            t.state = shared.of(*text);
        return;
    case TaskColumn::File:
        t.file = shared.of(stringValue(value).value_or(std::string_view()));
        return;
    case TaskColumn::Line: {
        int64_t line = 0;
        t.line = value.get_int64().get(line) ? 0 : line;
        return;
    }
    case TaskColumn::Project:
        t.project = shared.of(stringValue(value).value_or(std::string_view()));
        return;
    case TaskColumn::ProjectId:
        t.projectId = shared.of(stringValue(value).value_or(std::string_view()));
        return;
    case TaskColumn::Area:
        t.area = shared.of(stringValue(value).value_or(std::string_view()));
        return;
    case TaskColumn::AreaId:
        t.areaId = shared.of(stringValue(value).value_or(std::string_view()));
        return;
    case TaskColumn::Tags: {
        simdjson::dom::array tags;
        if (value.get_array().get(tags))
            return;
        for (simdjson::dom::element tag : tags)
            if (const auto text = stringValue(tag))
                t.tags.append(shared.of(*text));
        return;
    }
    case TaskColumn::FocusProperty: {
        const auto text = stringValue(value);
        t.isFocus = text && text->size() == 1 && (text->front() == 't' || text->front() == 'T');
        return;
    }
    case TaskColumn::LinksProperty:
        extras.linksProperty = stringValue(value).value_or(std::string_view());
        return;
    case TaskColumn::ProjectProperty:
        extras.projectProperty = stringValue(value).value_or(std::string_view());
        return;
    case TaskColumn::Scheduled:
        t.scheduled = dateValue(value);
        return;
    case TaskColumn::Deadline:
        t.deadline = dateValue(value);
        return;
    case TaskColumn::CreatedAt:
        t.createdAt = dateValue(value);
        return;
    case TaskColumn::Unknown:
        return;
    }
}

std::optional<QList<TaskItem>> compactRows(simdjson::dom::object data)
{
    simdjson::dom::array fields, rows;
    if (data["fields"].get_array().get(fields) || data["rows"].get_array().get(rows))
        return std::nullopt;
    QList<TaskColumn> columns;
    for (simdjson::dom::element field : fields) {
        const auto name = stringValue(field);
        columns.append(name ? columnNamed(*name) : TaskColumn::Unknown);
    }
    SharedTexts shared;
    QList<TaskItem> items;
    items.reserve(qsizetype(rows.size()));
    for (simdjson::dom::element rowValue : rows) {
        simdjson::dom::array row;
        if (rowValue.get_array().get(row))
            return std::nullopt;
        TaskItem &t = items.emplaceBack(); // built in place: 100,000 records are not moved again
        RowExtras extras;
        qsizetype at = 0;
        for (simdjson::dom::element value : row) {
            if (at < columns.size())
                fillColumn(t, columns.at(at), value, shared, extras);
            ++at;
        }
        if (!extras.hasId)
            t.id = NewRecordId::make();
        if (t.links.isEmpty())
            t.links = textOf(extras.linksProperty);
        if (t.projectId.isEmpty())
            t.projectId = shared.of(extras.projectProperty);
    }
    return items;
}

// The whole task objects of a halvornd without the compact form.
std::optional<QList<TaskItem>> objectRows(const QByteArray &reply)
{
    const auto object = SocketReplyText::object(reply);
    if (!object)
        return std::nullopt;
    const QJsonArray rows = object->value(QStringLiteral("data")).toArray();
    QList<TaskItem> items;
    items.reserve(rows.size());
    for (const QJsonValue &row : rows) {
        if (!row.isObject())
            return std::nullopt;
        items.append(TaskItem::fromJson(row.toObject()));
    }
    return items;
}

} // namespace

QStringList TaskListReader::fields()
{
    QStringList names;
    for (const ColumnName &c : taskListColumns)
        names.append(QString::fromLatin1(c.name));
    return names;
}

HalvornRequest TaskListReader::request()
{
    return HalvornRequest::gtd(QStringLiteral("tasks"),
                               QJsonObject{{QStringLiteral("fields"), QJsonArray::fromStringList(fields())}});
}

std::optional<QList<TaskItem>> TaskListReader::read(const QByteArray &reply)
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
        return compactRows(data.get_object().value_unsafe());
    if (data.is_array())
        return objectRows(reply);
    return std::nullopt;
}
