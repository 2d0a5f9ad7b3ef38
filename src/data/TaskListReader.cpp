#include "data/TaskListReader.h"

#include "data/CompactReply.h"
#include "data/NewRecordId.h"

#include <string_view>

namespace {

// The TaskItem member each field of the compact form fills.
enum class TaskColumn { Id, Title, Description, Links, State, File, Line, Project, ProjectId, Area, AreaId,
                        Tags, FocusProperty, LinksProperty, ProjectProperty, Scheduled, Deadline, CreatedAt,
                        Unknown };

constexpr CompactReply::ColumnName<TaskColumn> taskListColumns[] = {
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

// What one row holds besides the record's own members.
struct RowExtras
{
    bool hasId = false;
    std::string_view linksProperty;
    std::string_view projectProperty;
};

void fillColumn(TaskItem &t, TaskColumn column, simdjson::dom::element value, CompactReply::Texts &shared,
                RowExtras &extras)
{
    switch (column) {
    case TaskColumn::Id:
        if (const auto text = CompactReply::string(value)) {
            t.taskId = CompactReply::text(*text);
            t.id = t.taskId;
            extras.hasId = true;
        }
        return;
    case TaskColumn::Title:
        t.title = CompactReply::text(CompactReply::string(value).value_or(std::string_view()));
        return;
    case TaskColumn::Description:
        t.description = CompactReply::text(CompactReply::string(value).value_or(std::string_view()));
        return;
    case TaskColumn::Links:
        t.links = CompactReply::text(CompactReply::string(value).value_or(std::string_view()));
        return;
    case TaskColumn::State:
        if (const auto text = CompactReply::string(value))
            t.state = shared.of(*text);
        return;
    case TaskColumn::File:
        t.file = shared.of(CompactReply::string(value).value_or(std::string_view()));
        return;
    case TaskColumn::Line:
        t.line = CompactReply::wholeNumber(value).value_or(0);
        return;
    case TaskColumn::Project:
        t.project = shared.of(CompactReply::string(value).value_or(std::string_view()));
        return;
    case TaskColumn::ProjectId:
        t.projectId = shared.of(CompactReply::string(value).value_or(std::string_view()));
        return;
    case TaskColumn::Area:
        t.area = shared.of(CompactReply::string(value).value_or(std::string_view()));
        return;
    case TaskColumn::AreaId:
        t.areaId = shared.of(CompactReply::string(value).value_or(std::string_view()));
        return;
    case TaskColumn::Tags: {
        simdjson::dom::array tags;
        if (value.get_array().get(tags))
            return;
        for (simdjson::dom::element tag : tags)
            if (const auto text = CompactReply::string(tag))
                t.tags.append(shared.of(*text));
        return;
    }
    case TaskColumn::FocusProperty:
        t.isFocus = CompactReply::isSetFlag(value);
        return;
    case TaskColumn::LinksProperty:
        extras.linksProperty = CompactReply::string(value).value_or(std::string_view());
        return;
    case TaskColumn::ProjectProperty:
        extras.projectProperty = CompactReply::string(value).value_or(std::string_view());
        return;
    case TaskColumn::Scheduled:
        t.scheduled = CompactReply::date(value);
        return;
    case TaskColumn::Deadline:
        t.deadline = CompactReply::date(value);
        return;
    case TaskColumn::CreatedAt:
        t.createdAt = CompactReply::date(value);
        return;
    case TaskColumn::Unknown:
        return;
    }
}

std::optional<QList<TaskItem>> compactRows(simdjson::dom::object data)
{
    CompactReply::Texts shared;
    const auto columnOf = [](std::string_view name) {
        return CompactReply::columnNamed(taskListColumns, name, TaskColumn::Unknown);
    };
    return CompactReply::rows<TaskItem, TaskColumn>(data, columnOf, [&shared](QList<TaskItem> &items,
                                                                             const QList<TaskColumn> &columns,
                                                                             simdjson::dom::array row) {
        TaskItem &t = items.emplaceBack(); // built in place: 100,000 records are not moved again
        RowExtras extras;
        CompactReply::forEachCell(row, columns, [&](TaskColumn column, simdjson::dom::element value) {
            fillColumn(t, column, value, shared, extras);
        });
        if (!extras.hasId)
            t.id = NewRecordId::make();
        if (t.links.isEmpty())
            t.links = CompactReply::text(extras.linksProperty);
        if (t.projectId.isEmpty())
            t.projectId = shared.of(extras.projectProperty);
    });
}

} // namespace

QStringList TaskListReader::fields()
{
    return CompactReply::names(taskListColumns);
}

HalvornRequest TaskListReader::request()
{
    return HalvornRequest::gtd(QStringLiteral("tasks"),
                               QJsonObject{{QStringLiteral("fields"), QJsonArray::fromStringList(fields())}});
}

std::optional<QList<TaskItem>> TaskListReader::read(const QByteArray &reply)
{
    simdjson::dom::parser parser;
    const std::optional<simdjson::dom::element> data = CompactReply::data(parser, reply);
    if (!data)
        return std::nullopt;
    if (data->is_object())
        return compactRows(data->get_object().value_unsafe());
    if (data->is_array())
        return CompactReply::objectRows<TaskItem>(reply,
                                            [](const QJsonObject &row) { return TaskItem::fromJson(row); });
    return std::nullopt;
}
