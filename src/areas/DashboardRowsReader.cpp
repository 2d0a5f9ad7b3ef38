#include "areas/DashboardRowsReader.h"

#include "data/CompactReply.h"
#include "data/TaskRow.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <string_view>

namespace {

// The DashboardRow member each field of the compact form fills.
enum class RowColumn { Id, Title, State, File, Line, AreaId, ProjectId, ProjectProperty, Scheduled, Deadline,
                       CompletedAt, Focus, Evergreen, Outcome, Description, Effort, EffortUpper, Unknown };

// The fields of the compact form: the members of the row, by their keys in
// the row's member list, and the texts of the drawer the row reads.
using R = TaskRow;
constexpr CompactReply::ColumnName<RowColumn> dashboardColumns[] = {
    {R::keyOf(&R::taskId), RowColumn::Id}, {R::keyOf(&R::title), RowColumn::Title},
    {R::keyOf(&R::state), RowColumn::State}, {R::keyOf(&R::file), RowColumn::File},
    {R::keyOf(&R::line), RowColumn::Line}, {R::keyOf(&R::areaId), RowColumn::AreaId},
    {R::keyOf(&R::projectId), RowColumn::ProjectId}, {R::keyOf(&R::scheduled), RowColumn::Scheduled},
    {R::keyOf(&R::deadline), RowColumn::Deadline}, {R::keyOf(&R::completedAt), RowColumn::CompletedAt},
    {"properties.PROJECT", RowColumn::ProjectProperty}, {"properties.FOCUS", RowColumn::Focus},
    {"properties.EVERGREEN", RowColumn::Evergreen}, {"properties.OUTCOME", RowColumn::Outcome},
    {"properties.DESCRIPTION", RowColumn::Description}, {"properties.Effort", RowColumn::Effort},
    {"properties.EFFORT", RowColumn::EffortUpper},
};

// Every field names a member of the row with a key, or a text of the drawer.
static_assert(std::all_of(std::begin(dashboardColumns), std::end(dashboardColumns),
                          [](const auto &c) { return c.name != nullptr; }),
              "a field of the compact form is a member of the row with a key");

// The members of the whole row this compact reading was written against:
// a record that carries a new member of TaskRow carries it from this form
// as well (its table test reads both forms).
static_assert(TaskRow::replyMemberCount() == 32, "a new member of TaskRow: decide whether this form carries it");

// What one row holds besides the row's own members.
struct DashboardRowExtras
{
    bool hasProjectId = false;
    std::string_view projectProperty;
    std::optional<QString> effortUpper;
};

void dashboardFillColumn(DashboardRow &r, RowColumn column, simdjson::dom::element value, CompactReply::Texts &repeated,
                         DashboardRowExtras &extras)
{
    switch (column) {
    case RowColumn::Id:
        r.taskId = CompactReply::optionalText(value);
        return;
    case RowColumn::Title:
        r.title = CompactReply::optionalText(value).value_or(QString());
        return;
    case RowColumn::State:
        if (const auto text = CompactReply::string(value))
            r.state = text->empty() ? QString(QLatin1String("")) : repeated.of(*text);
        return;
    case RowColumn::File:
        r.file = repeated.of(CompactReply::string(value).value_or(std::string_view()));
        return;
    case RowColumn::Line:
        if (const auto line = CompactReply::wholeNumber(value))
            r.line = *line;
        return;
    case RowColumn::AreaId:
        if (const auto text = CompactReply::string(value)) {
            r.areaId = repeated.of(*text);
            r.area = text->empty() ? QString(QLatin1String("")) : r.areaId;
        }
        return;
    case RowColumn::ProjectId:
        if (const auto text = CompactReply::string(value)) {
            r.projectRef = repeated.of(*text);
            extras.hasProjectId = true;
        }
        return;
    case RowColumn::ProjectProperty:
        extras.projectProperty = CompactReply::string(value).value_or(std::string_view());
        return;
    case RowColumn::Scheduled:
        r.scheduled = CompactReply::optionalText(value);
        return;
    case RowColumn::Deadline:
        r.deadline = CompactReply::optionalText(value);
        return;
    case RowColumn::CompletedAt:
        r.completedAt = CompactReply::optionalText(value);
        return;
    case RowColumn::Focus:
        r.focus = CompactReply::isSetFlag(value);
        return;
    case RowColumn::Evergreen:
        r.evergreen = CompactReply::isSetFlag(value);
        return;
    case RowColumn::Outcome:
        r.outcome = CompactReply::optionalText(value);
        return;
    case RowColumn::Description:
        r.description = CompactReply::optionalText(value);
        return;
    case RowColumn::Effort:
        r.effort = CompactReply::optionalText(value);
        return;
    case RowColumn::EffortUpper:
        extras.effortUpper = CompactReply::optionalText(value);
        return;
    case RowColumn::Unknown:
        return;
    }
}

std::optional<QList<DashboardRow>> dashboardCompactRows(simdjson::dom::object data)
{
    CompactReply::Texts repeated;
    const auto columnOf = [](std::string_view name) {
        return CompactReply::columnNamed(dashboardColumns, name, RowColumn::Unknown);
    };
    return CompactReply::rows<DashboardRow, RowColumn>(
        data, columnOf,
        [&repeated](QList<DashboardRow> &out, const QList<RowColumn> &columns, simdjson::dom::array row) {
            DashboardRow &r = out.emplaceBack();
            DashboardRowExtras extras;
            CompactReply::forEachCell(row, columns, [&](RowColumn column, simdjson::dom::element value) {
                dashboardFillColumn(r, column, value, repeated, extras);
            });
            if (!extras.hasProjectId)
                r.projectRef = repeated.of(extras.projectProperty);
            if (!r.effort)
                r.effort = extras.effortUpper;
        });
}

} // namespace

QStringList DashboardRowsReader::fields()
{
    return CompactReply::names(dashboardColumns);
}

HalvornRequest DashboardRowsReader::request(const QString &areaId)
{
    return HalvornRequest::gtd(QStringLiteral("tasks"),
                               QJsonObject{{QStringLiteral("area_id"), areaId},
                                           {QStringLiteral("fields"), QJsonArray::fromStringList(fields())}});
}

std::optional<QList<DashboardRow>> DashboardRowsReader::read(const QByteArray &reply)
{
    // One parser kept for every read: a new one takes fresh memory for its
    // buffers each time, and touching those pages for the first time cost
    // more than the parse.
    static std::mutex lock;
    static simdjson::dom::parser parser;
    std::lock_guard guard(lock);
    const std::optional<simdjson::dom::element> data = CompactReply::data(parser, reply);
    if (!data)
        return std::nullopt;
    if (data->is_object())
        return dashboardCompactRows(data->get_object().value_unsafe());
    if (data->is_array())
        return CompactReply::objectRows<DashboardRow>(reply,
                                            [](const QJsonObject &row) { return DashboardRow::fromJson(row); });
    return std::nullopt;
}
