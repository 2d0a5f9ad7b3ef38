#include "areas/DashboardRowsReader.h"

#include "data/SocketReplyText.h"

#include <QJsonArray>
#include <QJsonObject>

#include <simdjson.h>

#include <mutex>
#include <string_view>
#include <unordered_map>

namespace {

// The DashboardRow member each field of the compact form fills.
enum class RowColumn { Id, Title, State, File, Line, AreaId, ProjectId, ProjectProperty, Scheduled, Deadline,
                       CompletedAt, Focus, Evergreen, Outcome, Description, Effort, EffortUpper, Unknown };

struct DashboardColumnName
{
    const char *name;
    RowColumn column;
};

constexpr DashboardColumnName dashboardColumns[] = {
    {"task_id", RowColumn::Id}, {"title", RowColumn::Title}, {"state", RowColumn::State},
    {"file", RowColumn::File}, {"line", RowColumn::Line}, {"area_id", RowColumn::AreaId},
    {"project_id", RowColumn::ProjectId}, {"scheduled", RowColumn::Scheduled}, {"deadline", RowColumn::Deadline},
    {"completed_at", RowColumn::CompletedAt}, {"properties.PROJECT", RowColumn::ProjectProperty},
    {"properties.FOCUS", RowColumn::Focus}, {"properties.EVERGREEN", RowColumn::Evergreen},
    {"properties.OUTCOME", RowColumn::Outcome}, {"properties.DESCRIPTION", RowColumn::Description},
    {"properties.Effort", RowColumn::Effort}, {"properties.EFFORT", RowColumn::EffortUpper},
};

RowColumn dashboardColumnNamed(std::string_view name)
{
    for (const DashboardColumnName &c : dashboardColumns)
        if (name == c.name)
            return c.column;
    return RowColumn::Unknown;
}

// One QString per distinct text of a reply, for the members whose texts
// repeat over the rows (files, states, areas, projects).
class DashboardRepeatedTexts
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

std::optional<std::string_view> dashboardStringValue(simdjson::dom::element value)
{
    std::string_view text;
    if (value.get_string().get(text))
        return std::nullopt;
    return text;
}

std::optional<QString> dashboardOptionalText(simdjson::dom::element value)
{
    const auto text = dashboardStringValue(value);
    if (!text)
        return std::nullopt;
    return QString::fromUtf8(text->data(), qsizetype(text->size()));
}

bool dashboardIsSetFlag(simdjson::dom::element value)
{
    const auto text = dashboardStringValue(value);
    return text && text->size() == 1 && (text->front() == 't' || text->front() == 'T');
}

// What one row holds besides the row's own members.
struct DashboardRowExtras
{
    bool hasProjectId = false;
    std::string_view projectProperty;
    std::optional<QString> effortUpper;
};

void dashboardFillColumn(DashboardRow &r, RowColumn column, simdjson::dom::element value, DashboardRepeatedTexts &repeated,
                DashboardRowExtras &extras)
{
    switch (column) {
    case RowColumn::Id:
        r.taskId = dashboardOptionalText(value);
        return;
    case RowColumn::Title:
        r.title = dashboardOptionalText(value).value_or(QString());
        return;
    case RowColumn::State:
        if (const auto text = dashboardStringValue(value))
            r.state = text->empty() ? QString(QLatin1String("")) : repeated.of(*text);
        return;
    case RowColumn::File:
        r.file = repeated.of(dashboardStringValue(value).value_or(std::string_view()));
        return;
    case RowColumn::Line: {
        int64_t line = 0;
        if (!value.get_int64().get(line))
            r.line = line;
        return;
    }
    case RowColumn::AreaId:
        if (const auto text = dashboardStringValue(value)) {
            r.areaId = repeated.of(*text);
            r.area = text->empty() ? QString(QLatin1String("")) : r.areaId;
        }
        return;
    case RowColumn::ProjectId:
        if (const auto text = dashboardStringValue(value)) {
            r.projectRef = repeated.of(*text);
            extras.hasProjectId = true;
        }
        return;
    case RowColumn::ProjectProperty:
        extras.projectProperty = dashboardStringValue(value).value_or(std::string_view());
        return;
    case RowColumn::Scheduled:
        r.scheduled = dashboardOptionalText(value);
        return;
    case RowColumn::Deadline:
        r.deadline = dashboardOptionalText(value);
        return;
    case RowColumn::CompletedAt:
        r.completedAt = dashboardOptionalText(value);
        return;
    case RowColumn::Focus:
        r.focus = dashboardIsSetFlag(value);
        return;
    case RowColumn::Evergreen:
        r.evergreen = dashboardIsSetFlag(value);
        return;
    case RowColumn::Outcome:
        r.outcome = dashboardOptionalText(value);
        return;
    case RowColumn::Description:
        r.description = dashboardOptionalText(value);
        return;
    case RowColumn::Effort:
        r.effort = dashboardOptionalText(value);
        return;
    case RowColumn::EffortUpper:
        extras.effortUpper = dashboardOptionalText(value);
        return;
    case RowColumn::Unknown:
        return;
    }
}

std::optional<QList<DashboardRow>> dashboardCompactRows(simdjson::dom::object data)
{
    simdjson::dom::array fields, rows;
    if (data["fields"].get_array().get(fields) || data["rows"].get_array().get(rows))
        return std::nullopt;
    QList<RowColumn> columns;
    for (simdjson::dom::element field : fields) {
        const auto name = dashboardStringValue(field);
        columns.append(name ? dashboardColumnNamed(*name) : RowColumn::Unknown);
    }
    DashboardRepeatedTexts repeated;
    QList<DashboardRow> out;
    out.reserve(qsizetype(rows.size()));
    for (simdjson::dom::element rowValue : rows) {
        simdjson::dom::array row;
        if (rowValue.get_array().get(row))
            return std::nullopt;
        DashboardRow &r = out.emplaceBack();
        DashboardRowExtras extras;
        qsizetype at = 0;
        for (simdjson::dom::element value : row) {
            if (at < columns.size())
                dashboardFillColumn(r, columns.at(at), value, repeated, extras);
            ++at;
        }
        if (!extras.hasProjectId)
            r.projectRef = repeated.of(extras.projectProperty);
        if (!r.effort)
            r.effort = extras.effortUpper;
    }
    return out;
}

std::optional<QList<DashboardRow>> dashboardObjectRows(const QByteArray &reply)
{
    const auto object = SocketReplyText::object(reply);
    if (!object)
        return std::nullopt;
    const QJsonArray rows = object->value(QStringLiteral("data")).toArray();
    QList<DashboardRow> out;
    out.reserve(rows.size());
    for (const QJsonValue &row : rows) {
        if (!row.isObject())
            return std::nullopt;
        out.append(DashboardRow::fromJson(row.toObject()));
    }
    return out;
}

} // namespace

QStringList DashboardRowsReader::fields()
{
    QStringList names;
    for (const DashboardColumnName &c : dashboardColumns)
        names.append(QString::fromLatin1(c.name));
    return names;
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
        return dashboardCompactRows(data.get_object().value_unsafe());
    if (data.is_array())
        return dashboardObjectRows(reply);
    return std::nullopt;
}
