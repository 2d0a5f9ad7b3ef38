#include "data/TaskListReader.h"

#include "data/CompactReply.h"
#include "data/MemberCount.h"
#include "data/NewRecordId.h"
#include "data/TaskRow.h"
#include "platform/TaskListFields.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <future>
#include <iterator>
#include <string_view>
#include <thread>
#include <vector>

namespace {

// The TaskItem member each field of the compact form fills.
enum class TaskColumn { Id, Title, Description, Links, State, File, Line, Project, ProjectId, Area, AreaId,
                        Tags, FocusProperty, LinksProperty, ProjectProperty, Scheduled, Deadline, CreatedAt,
                        UpdatedAt, Closed, IsDone,
                        Unknown };

// The fields of the compact form: the members of the row, by their keys in
// the row's member list, and what TaskItem::fromJson reads of the
// properties: focus from FOCUS, and LINKS and PROJECT where the members of
// those names are empty.
using R = TaskRow;
constexpr CompactReply::ColumnName<TaskColumn> taskListColumns[] = {
    {R::keyOf(&R::taskId), TaskColumn::Id}, {R::keyOf(&R::title), TaskColumn::Title},
    {R::keyOf(&R::description), TaskColumn::Description}, {R::keyOf(&R::links), TaskColumn::Links},
    {R::keyOf(&R::state), TaskColumn::State}, {R::keyOf(&R::file), TaskColumn::File},
    {R::keyOf(&R::line), TaskColumn::Line}, {R::keyOf(&R::project), TaskColumn::Project},
    {R::keyOf(&R::projectId), TaskColumn::ProjectId}, {R::keyOf(&R::area), TaskColumn::Area},
    {R::keyOf(&R::areaId), TaskColumn::AreaId}, {R::keyOf(&R::tags), TaskColumn::Tags},
    {R::keyOf(&R::scheduled), TaskColumn::Scheduled}, {R::keyOf(&R::deadline), TaskColumn::Deadline},
    {R::keyOf(&R::createdAt), TaskColumn::CreatedAt}, {R::keyOf(&R::updatedAt), TaskColumn::UpdatedAt},
    {R::keyOf(&R::closed), TaskColumn::Closed}, {R::keyOf(&R::isDone), TaskColumn::IsDone},
    {"properties.FOCUS", TaskColumn::FocusProperty}, {"properties.LINKS", TaskColumn::LinksProperty},
    {"properties.PROJECT", TaskColumn::ProjectProperty},
};

// Every field names a member of the row with a key, or a text of the drawer.
static_assert(std::all_of(std::begin(taskListColumns), std::end(taskListColumns),
                          [](const auto &c) { return c.name != nullptr; }),
              "a field of the compact form is a member of the row with a key");

// The members of the whole row this compact reading was written against:
// a record that carries a new member of TaskRow carries it from this form
// as well (its table test reads both forms).
static_assert(TaskRow::replyMemberCount() == 32, "a new member of TaskRow: decide whether this form carries it");

// The texts of one part of the list: a text that repeats over the rows is
// one string (CompactReply::Texts), and one equal to the same column's text
// in the row before (the rows of one file, project or area follow one
// another) is that string again without a lookup.
class PartTexts
{
public:
    QString of(TaskColumn column, std::string_view text)
    {
        Last &last = m_last[size_t(column)];
        if (!text.empty() && text == last.text)
            return last.value;
        last.text = text;
        last.value = m_texts.of(text);
        return last.value;
    }
    QString of(std::string_view text) { return m_texts.of(text); }

private:
    struct Last
    {
        std::string_view text;
        QString value;
    };
    CompactReply::Texts m_texts;
    std::array<Last, size_t(TaskColumn::Unknown) + 1> m_last;
};

// What one row holds besides the record's own members.
struct RowExtras
{
    bool hasId = false;
    std::string_view linksProperty;
    std::string_view projectProperty;
};

void fillColumn(TaskItem &t, TaskColumn column, simdjson::dom::element value, PartTexts &shared, RowExtras &extras)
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
            t.state = shared.of(column, *text);
        return;
    case TaskColumn::File:
        t.file = shared.of(column, CompactReply::string(value).value_or(std::string_view()));
        return;
    case TaskColumn::Line:
        t.line = CompactReply::wholeNumber(value).value_or(0);
        return;
    case TaskColumn::Project:
        t.project = shared.of(column, CompactReply::string(value).value_or(std::string_view()));
        return;
    case TaskColumn::ProjectId:
        t.projectId = shared.of(column, CompactReply::string(value).value_or(std::string_view()));
        return;
    case TaskColumn::Area:
        t.area = shared.of(column, CompactReply::string(value).value_or(std::string_view()));
        return;
    case TaskColumn::AreaId:
        t.areaId = shared.of(column, CompactReply::string(value).value_or(std::string_view()));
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
    case TaskColumn::UpdatedAt:
        t.updatedAt = CompactReply::date(value);
        return;
    case TaskColumn::Closed:
        t.closedAt = CompactReply::date(value);
        return;
    case TaskColumn::IsDone:
        t.isDone = value.is_bool() && bool(value.get_bool());
        return;
    case TaskColumn::Unknown:
        return;
    }
}

void fillRow(TaskItem &t, const QList<TaskColumn> &columns, simdjson::dom::array row, PartTexts &shared)
{
    static_assert(MemberCount::of<TaskItem>() == 20, "a new member of TaskItem: fill it here");
    RowExtras extras;
    CompactReply::forEachCell(row, columns, [&](TaskColumn column, simdjson::dom::element value) {
        fillColumn(t, column, value, shared, extras);
    });
    if (!extras.hasId)
        t.id = NewRecordId::make();
    if (t.links.isEmpty())
        t.links = CompactReply::text(extras.linksProperty);
    if (t.projectId.isEmpty())
        t.projectId = shared.of(TaskColumn::ProjectProperty, extras.projectProperty);
}

// Rows from this many on are read in parts side by side, up to a part a
// core: on a busy machine each part is one more thread asking for a share of
// the processors, and the home page at start waits for the whole list.
constexpr qsizetype rowsPerPart = 10000;
constexpr int maxParts = 8;

std::optional<QList<TaskItem>> compactRows(simdjson::dom::object data)
{
    simdjson::dom::array fields, rows;
    if (data["fields"].get_array().get(fields) || data["rows"].get_array().get(rows))
        return std::nullopt;
    QList<TaskColumn> columns;
    for (simdjson::dom::element field : fields)
        columns.append(CompactReply::columnNamed(taskListColumns,
                                                 CompactReply::string(field).value_or(std::string_view()),
                                                 TaskColumn::Unknown));
    // The records are made in place, part by part: a large list (100,000
    // tasks) is read by a few threads at once, each filling its own range of
    // the list in order, with its own shared texts (a repeated text is one
    // string within a part).
    const qsizetype count = qsizetype(rows.size());
    QList<TaskItem> items(count);
    TaskItem *records = items.data();
    const int hardware = int(std::thread::hardware_concurrency());
    const int parts = int(std::clamp<qsizetype>(count / rowsPerPart, 1, std::clamp(hardware, 1, maxParts)));
    // Where each part's rows begin, found in one walk over the rows (each
    // part walking to its own first row walked the list three and a half
    // times over).
    std::vector<simdjson::dom::array::iterator> firstRows;
    {
        auto it = rows.begin();
        qsizetype at = 0;
        for (int part = 0; part < parts; ++part) {
            for (const qsizetype begin = count * part / parts; at < begin; ++at)
                ++it;
            firstRows.push_back(it);
        }
    }
    std::atomic<bool> failed{false};
    const auto readPart = [&](int part) {
        const qsizetype end = count * (part + 1) / parts;
        PartTexts shared;
        qsizetype at = count * part / parts;
        for (auto it = firstRows[size_t(part)]; at < end; ++it) {
            if (failed)
                return;
            const simdjson::dom::element rowValue = *it;
            simdjson::dom::array row;
            if (rowValue.get_array().get(row)) {
                failed = true;
                return;
            }
            fillRow(records[at], columns, row, shared);
            ++at;
        }
    };
    std::vector<std::future<void>> others;
    for (int part = 1; part < parts; ++part)
        others.push_back(std::async(std::launch::async, readPart, part));
    readPart(0);
    for (std::future<void> &other : others)
        other.get();
    if (failed)
        return std::nullopt;
    return items;
}

} // namespace

QStringList TaskListReader::fields()
{
    // halvornd writes the rows of this list ahead of the first request.
    return TaskListFields::names();
}

HalvornRequest TaskListReader::request()
{
    return HalvornRequest::gtd(QStringLiteral("tasks"),
                               QJsonObject{{QStringLiteral("fields"), QJsonArray::fromStringList(fields())}});
}

HalvornRequest TaskListReader::request(const QHash<QString, QString> &known)
{
    QJsonObject stamps;
    for (auto it = known.begin(); it != known.end(); ++it)
        stamps.insert(it.key(), it.value());
    return HalvornRequest::gtd(QStringLiteral("tasks"),
                               QJsonObject{{QStringLiteral("fields"), QJsonArray::fromStringList(fields())},
                                           {QStringLiteral("known"), stamps}});
}

std::optional<TaskListReader::Listing> TaskListReader::readListing(const QByteArray &reply)
{
    simdjson::dom::parser parser;
    const std::optional<simdjson::dom::element> data = CompactReply::data(parser, reply);
    if (!data)
        return std::nullopt;
    Listing listing;
    if (data->is_array()) {
        auto rows = CompactReply::objectRows<TaskItem>(reply, [](const QJsonObject &row) { return TaskItem::fromJson(row); });
        if (!rows)
            return std::nullopt;
        listing.rows = std::move(*rows);
        return listing;
    }
    if (!data->is_object())
        return std::nullopt;
    const simdjson::dom::object object = data->get_object().value_unsafe();
    simdjson::dom::array files;
    if (!object["files"].get_array().get(files)) {
        for (simdjson::dom::element file : files) {
            simdjson::dom::array pair;
            if (file.get_array().get(pair) || pair.size() != 2)
                return std::nullopt;
            const auto path = CompactReply::string(pair.at(0).value_unsafe());
            const auto stamp = CompactReply::string(pair.at(1).value_unsafe());
            if (!path || !stamp)
                return std::nullopt;
            listing.files.append(FileStamp{CompactReply::text(*path), CompactReply::text(*stamp)});
        }
    }
    auto rows = compactRows(object);
    if (!rows)
        return std::nullopt;
    listing.rows = std::move(*rows);
    return listing;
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
