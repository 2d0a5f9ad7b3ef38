/*
 * Asks for the projects list in compact form and reads the reply into project records. One table
 * ties field names to columns and serves both directions: its names go out in the request, and the
 * names in the reply are looked up in it. The cells of a compact row are gathered into a
 * ProjectItem::Source, which ProjectItem::fromSource turns into the record. A reply whose data is
 * an array goes through ProjectItem::fromJson instead.
 */
#include "data/ProjectListReader.h"

#include "data/CompactReply.h"

#include <string_view>

namespace {

// The ProjectItem::Source member each field of the compact form fills.
enum class ProjectColumn { Id, Title, File, Line, Area, AreaId, Properties, Health, Description, Links, Deadline,
                           Scheduled, NextCount, TaskCount, WaitingCount, Unknown };

// A new field needs three things: an entry here, a ProjectColumn value and a case in
// projectFillColumn. An entry alone would request the field but fill nothing.
constexpr CompactReply::ColumnName<ProjectColumn> projectListColumns[] = {
    {"task_id", ProjectColumn::Id}, {"title", ProjectColumn::Title}, {"file", ProjectColumn::File},
    {"line", ProjectColumn::Line}, {"area", ProjectColumn::Area}, {"area_id", ProjectColumn::AreaId},
    {"properties", ProjectColumn::Properties}, {"health", ProjectColumn::Health},
    {"description", ProjectColumn::Description}, {"links", ProjectColumn::Links},
    {"deadline", ProjectColumn::Deadline}, {"scheduled", ProjectColumn::Scheduled},
    {"next_count", ProjectColumn::NextCount}, {"task_count", ProjectColumn::TaskCount},
    {"waiting_count", ProjectColumn::WaitingCount},
};

void projectFillColumn(ProjectItem::Source &s, ProjectColumn column, simdjson::dom::element value)
{
    switch (column) {
    case ProjectColumn::Id:
        s.taskId = CompactReply::optionalText(value);
        return;
    case ProjectColumn::Title:
        s.rawTitle = CompactReply::optionalText(value).value_or(QString());
        return;
    case ProjectColumn::File:
        s.file = CompactReply::optionalText(value).value_or(QString());
        return;
    case ProjectColumn::Line:
        s.line = CompactReply::wholeNumber(value).value_or(1);
        return;
    case ProjectColumn::Area:
        s.area = CompactReply::optionalText(value).value_or(QString());
        return;
    case ProjectColumn::AreaId:
        s.areaId = CompactReply::optionalText(value).value_or(QString());
        return;
    case ProjectColumn::Properties: {
        simdjson::dom::object drawer;
        // get returns an error code, which is nonzero when the value is not an object; the drawer
        // then stays empty and the rest of the row is still read.
        if (value.get_object().get(drawer))
            return;
        for (const auto field : drawer) {
            const QString key = CompactReply::text(field.key);
            if (const auto text = CompactReply::string(field.value)) {
                s.properties.insert(key, CompactReply::text(*text));
            } else {
                // Other values are stored as their compact JSON, so [1, 2] becomes "[1,2]". Noting
                // the key keeps flags, horizon and area from taking such a value for text.
                s.properties.insert(key, QString::fromStdString(simdjson::minify(field.value)));
                s.nonTextProperties.insert(key);
            }
        }
        return;
    }
    case ProjectColumn::Health:
        s.health = CompactReply::optionalText(value);
        return;
    case ProjectColumn::Description:
        s.description = CompactReply::optionalText(value);
        return;
    case ProjectColumn::Links:
        s.links = CompactReply::optionalText(value);
        return;
    case ProjectColumn::Deadline:
        s.deadline = CompactReply::date(value);
        return;
    case ProjectColumn::Scheduled:
        s.scheduled = CompactReply::date(value);
        return;
    case ProjectColumn::NextCount:
        s.nextCount = CompactReply::wholeNumber(value).value_or(0);
        return;
    case ProjectColumn::TaskCount:
        // No default here: without a number fromSource falls back to the title's cookie, while a 0
        // is taken as the count.
        s.taskCount = CompactReply::wholeNumber(value);
        return;
    case ProjectColumn::WaitingCount:
        s.waitingCount = CompactReply::wholeNumber(value).value_or(0);
        return;
    // Names outside the table land here, so an unexpected column is skipped without failing the
    // row.
    case ProjectColumn::Unknown:
        return;
    }
}

std::optional<QList<ProjectItem>> projectCompactRows(simdjson::dom::object data)
{
    const auto columnOf = [](std::string_view name) {
        return CompactReply::columnNamed(projectListColumns, name, ProjectColumn::Unknown);
    };
    return CompactReply::rows<ProjectItem, ProjectColumn>(
        data, columnOf, [](QList<ProjectItem> &items, const QList<ProjectColumn> &columns, simdjson::dom::array row) {
            // Each row starts from a fresh Source, so no member carries over from the row before
            // and the whole can be moved away at the end.
            ProjectItem::Source source;
            CompactReply::forEachCell(row, columns, [&source](ProjectColumn column, simdjson::dom::element value) {
                projectFillColumn(source, column, value);
            });
            items.append(ProjectItem::fromSource(std::move(source)));
        });
}

} // namespace

QStringList ProjectListReader::fields()
{
    return CompactReply::names(projectListColumns);
}

HalvornRequest ProjectListReader::request()
{
    return HalvornRequest::gtd(QStringLiteral("projects"),
                               QJsonObject{{QStringLiteral("fields"), QJsonArray::fromStringList(fields())}});
}

std::optional<QList<ProjectItem>> ProjectListReader::read(const QByteArray &reply)
{
    // The parser owns the memory that the parsed elements point into, so it has to outlive the
    // reading of the rows.
    simdjson::dom::parser parser;
    const std::optional<simdjson::dom::element> data = CompactReply::data(parser, reply);
    if (!data)
        return std::nullopt;
    // value_unsafe skips simdjson's error check; the is_object test just before is what makes that
    // permissible.
    if (data->is_object())
        return projectCompactRows(data->get_object().value_unsafe());
    // This branch passes the raw reply on, not the parsed element, because fromJson works on a
    // QJsonObject.
    if (data->is_array())
        return CompactReply::objectRows<ProjectItem>(reply,
                                            [](const QJsonObject &row) { return ProjectItem::fromJson(row); });
    return std::nullopt;
}
