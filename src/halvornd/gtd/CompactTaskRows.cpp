/*
 * Writes chosen members of the model's entries as JSON arrays into a byte buffer, one array per
 * entry. fieldsOf() turns the requested names into columns, fieldsJson() writes the columns back
 * as names, and writeRow() takes each column through writeField(), which hands dates and project
 * figures to helpers. The column list is fixed at construction and sets the order of the values,
 * so the header and the rows agree only when both come from the same list. Project counts and
 * health need a TaskViews, which is built only when a projects list asks for them.
 */
#include "halvornd/gtd/CompactTaskRows.h"

#include "platform/FlagValue.h"
#include "halvornd/org/OrgRecurrence.h"
#include "halvornd/org/OrgSanitizer.h"
#include "halvornd/server/RequestError.h"
#include "halvornd/store/DateText.h"
#include "halvornd/store/JsonText.h"

#include <QJsonArray>

#include <algorithm>

namespace {

using Field = CompactTaskRows::Field;

struct FieldName
{
    const char *name;
    Field field;
};

// Read in both directions: name to field for a request, field to name for the reply's header.
// Names that write the same value, such as `completed_at` and `closed`, still have a field each,
// so that the header repeats the name that was asked for. Property is left out because its name
// carries a drawer key.
constexpr FieldName compactFieldNames[] = {
    {"task_id", Field::TaskId}, {"id", Field::Id}, {"title", Field::Title}, {"state", Field::State},
    {"priority", Field::Priority}, {"level", Field::Level}, {"file", Field::File}, {"line", Field::Line},
    {"description", Field::Description}, {"body", Field::Body}, {"outcome", Field::Outcome},
    {"waiting_for", Field::WaitingFor}, {"links", Field::Links}, {"effort", Field::Effort},
    {"tags", Field::Tags}, {"all_tags", Field::AllTags}, {"focus", Field::Focus}, {"is_focus", Field::IsFocus},
    {"is_done", Field::IsDone},
    {"project_id", Field::ProjectId}, {"project", Field::Project}, {"project_name", Field::ProjectName},
    {"area_id", Field::AreaId}, {"area", Field::Area}, {"area_name", Field::AreaName},
    {"parent_id", Field::ParentId}, {"scheduled", Field::Scheduled}, {"deadline", Field::Deadline},
    {"scheduled_date", Field::ScheduledDate}, {"deadline_date", Field::DeadlineDate},
    {"scheduled_has_time", Field::ScheduledHasTime}, {"deadline_has_time", Field::DeadlineHasTime},
    {"created_at", Field::CreatedAt}, {"completed_at", Field::CompletedAt}, {"closed", Field::Closed},
    {"updated_at", Field::UpdatedAt}, {"recurring", Field::Recurring}, {"workspace", Field::Workspace},
    {"reminder", Field::Reminder}, {"properties", Field::Properties}, {"task_count", Field::TaskCount},
    {"next_count", Field::NextCount}, {"waiting_count", Field::WaitingCount}, {"health", Field::Health},
};

// The fields whose values come from TaskViews. A new field of that kind must be added here as
// well: otherwise rowsKeepable() stays true, the constructor builds no views and
// writeProjectMember() writes null.
bool isProjectMember(Field field)
{
    return field == Field::TaskCount || field == Field::NextCount || field == Field::WaitingCount
        || field == Field::Health;
}

const char *compactFieldName(Field field)
{
    for (const FieldName &f : compactFieldNames)
        if (f.field == field)
            return f.name;
    // Of the present fields only Property gets here, and fieldsJson() writes that one itself.
    return "";
}

// A member of the task object's `properties`: the drawer's value under that
// exact key (the last one when repeated), a flag property as `t` when set,
// the RECUR keys the object adds for a repeater cookie, null when there is none.
void writeCompactProperty(QByteArray &out, const TaskEntry &e, const QString &key)
{
    // For a recurring entry with an empty RECUR the derived keys go before the drawer's. A key
    // that the derivation does not give, or that merely begins with RECUR, falls through to the
    // drawer below.
    if (e.recurring && e.property(QStringLiteral("RECUR")).isEmpty() && key.startsWith(QLatin1String("RECUR"))) {
        for (const auto &[recurKey, value] : OrgRecurrence::fromRepeaters(e.scheduled.repeater(), e.deadline.repeater()))
            if (recurKey == key)
                return JsonText::string(out, value);
    }
    // A pointer, so that a key missing from the drawer is told apart from one with an empty value.
    // The loop has no break, which is what makes the last match win.
    const QString *value = nullptr;
    for (const auto &p : e.properties)
        if (p.first == key)
            value = &p.second;
    if (!value)
        return JsonText::null(out);
    // The flag names are matched in any case, although the lookup above is exact. A flag whose
    // value does not count as true goes out as written.
    const QString upper = key.toUpper();
    if ((upper == QLatin1String("FOCUS") || upper == QLatin1String("EVERGREEN") || upper == QLatin1String("ONGOING"))
        && FlagValue::isTrue(*value))
        return JsonText::string(out, QStringLiteral("t"));
    JsonText::string(out, *value);
}

// The last DESCRIPTION of the drawer, as the task object has it.
void writeCompactDescription(QByteArray &out, const TaskEntry &e)
{
    const QString *description = nullptr;
    // Unlike the lookup of a single property, this one ignores the case of the key.
    for (const auto &p : e.properties)
        if (p.first.compare(QLatin1String("DESCRIPTION"), Qt::CaseInsensitive) == 0)
            description = &p.second;
    if (!description)
        return JsonText::null(out);
    JsonText::string(out, OrgSanitizer::restoreDescription(*description));
}

} // namespace

QList<CompactTaskRows::Column> CompactTaskRows::fieldsOf(const QJsonValue &param)
{
    if (!param.isArray() || param.toArray().isEmpty())
        throw RequestError::invalid(QStringLiteral("fields must be a non-empty array of task keys"));
    static const QString propertyPrefix = QStringLiteral("properties.");
    QList<Column> fields;
    // The order and the repeats of the request are kept: `["title","id","title"]` gives three
    // columns.
    for (const QJsonValue &value : param.toArray()) {
        const QString name = value.toString();
        bool known = false;
        // `properties.Effort` becomes a Property column with the key `Effort`, its case kept. The
        // size test turns away a bare `properties.`, which then matches no name in the table and
        // is refused as unknown.
        if (value.isString() && name.startsWith(propertyPrefix) && name.size() > propertyPrefix.size()) {
            fields.append(Column{Field::Property, name.mid(propertyPrefix.size())});
            continue;
        }
        for (const FieldName &f : compactFieldNames) {
            if (value.isString() && name == QLatin1String(f.name)) {
                fields.append(Column{f.field, {}});
                known = true;
                break;
            }
        }
        if (!known)
            throw RequestError::invalid(QStringLiteral("Unknown task field: %1")
                                            .arg(value.isString() ? name : QStringLiteral("(not a text)")));
    }
    return fields;
}

QByteArray CompactTaskRows::fieldsJson(const QList<Column> &fields)
{
    QByteArray out = "[";
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        const Column &c = fields.at(i);
        // The key of a property comes from the request and may hold any character, so JsonText
        // writes it. The names of the table are plain letters and underscores and can be quoted by
        // hand.
        if (c.field == Field::Property)
            JsonText::string(out, QStringLiteral("properties.") + c.property);
        else
            out += '"' + QByteArray(compactFieldName(c.field)) + '"';
    }
    out += ']';
    return out;
}

CompactTaskRows::CompactTaskRows(const GtdModel &model, QList<Column> fields, bool projectsOnly)
    : m_model(model), m_fields(std::move(fields)), m_projectsOnly(projectsOnly)
{
    // This has to stay in the body: m_views is declared before m_fields and m_projectsOnly, so in
    // the initializer list rowsKeepable() would read members that are not set yet.
    if (!rowsKeepable())
        m_views.emplace(m_model);
}

bool CompactTaskRows::rowsKeepable() const
{
    // A task list can be kept whatever its fields, since counts and health are plain nulls there.
    // A projects list cannot as soon as one column is a count or health.
    return !m_projectsOnly
        || std::none_of(m_fields.cbegin(), m_fields.cend(), [](const Column &c) { return isProjectMember(c.field); });
}

QByteArray CompactTaskRows::fileRows(int fi) const
{
    QByteArray out;
    const qsizetype count = m_model.file(fi).entries.size();
    // An estimate that spares regrowing: 100 entries with 5 fields reserve 100 * (16 + 24 * 5) =
    // 13600 bytes. It counts skipped entries too, and longer rows simply make the buffer grow.
    out.reserve(count * (16 + 24 * m_fields.size()));
    for (int ei = 0; ei < count; ++ei) {
        const GtdModel::Ref ref{fi, ei};
        if (m_projectsOnly && !m_model.entry(ref).isProject)
            continue;
        // Tests what was written, not the index, so that skipped entries leave no stray comma.
        if (!out.isEmpty())
            out += ',';
        writeRow(out, ref);
    }
    out.squeeze(); // kept until the file changes: no spare capacity
    return out;
}

// Writes one value per column, null included, because a reader finds a value by its position
// alone. The comma between rows is left to the caller.
void CompactTaskRows::writeRow(QByteArray &out, GtdModel::Ref ref) const
{
    out += '[';
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (i > 0)
            out += ',';
        writeField(out, m_fields.at(i), ref);
    }
    out += ']';
}

void CompactTaskRows::writeField(QByteArray &out, const Column &column, GtdModel::Ref ref) const
{
    const TaskEntry &e = m_model.entry(ref);
    const GtdModel::Resolved &r = m_model.resolved(ref);
    // Each case must write exactly one JSON value. There is no default, so a compiler can point
    // out a new field without a case; such a field would leave a gap between two commas and break
    // the row.
    switch (column.field) {
    case Field::TaskId:
    case Field::Id:
        return JsonText::string(out, r.taskId);
    case Field::Title:
        return JsonText::string(out, e.title);
    case Field::State:
        return JsonText::string(out, e.state);
    case Field::Priority:
        return JsonText::string(out, e.priority);
    case Field::Level:
        return JsonText::number(out, e.level);
    case Field::File:
        return JsonText::string(out, m_model.file(ref.file).path);
    case Field::Line:
        return JsonText::number(out, e.line);
    case Field::Description:
        return writeCompactDescription(out, e);
    case Field::Body:
        return JsonText::string(out, e.body);
    case Field::Outcome:
        return JsonText::string(out, e.property(QStringLiteral("OUTCOME")));
    case Field::WaitingFor:
        return JsonText::string(out, e.property(QStringLiteral("WAITING_FOR")));
    case Field::Links:
        return JsonText::string(out, e.property(QStringLiteral("LINKS")));
    case Field::Effort:
        return JsonText::string(out, e.property(QStringLiteral("Effort")));
    case Field::Tags:
        return JsonText::stringArray(out, e.tags);
    case Field::AllTags:
        return JsonText::stringArray(out, e.allTags);
    // The same flag as IsFocus, given as text instead of a boolean.
    case Field::Focus:
        return JsonText::string(out, e.isFocus ? QStringLiteral("t") : QString());
    case Field::IsDone:
        return JsonText::boolean(out, e.isDone);
    case Field::IsFocus:
        return JsonText::boolean(out, e.isFocus);
    case Field::ProjectId:
        // The entry holds only a ref to its project, so the id is read from the project's own
        // resolved data; without a project an empty text is passed.
        return JsonText::string(out, r.project.isValid() ? m_model.resolved(r.project).taskId : QString());
    case Field::Project:
    case Field::ProjectName:
        return JsonText::string(out, r.project.isValid() ? m_model.projectTitle(r.project) : QString());
    case Field::AreaId:
        return JsonText::string(out, r.areaId);
    case Field::Area:
    case Field::AreaName:
        return JsonText::string(out, m_model.areaName(r.areaId));
    case Field::ParentId:
        return JsonText::string(out, r.parentId);
    case Field::Scheduled:
    case Field::Deadline:
    case Field::ScheduledDate:
    case Field::DeadlineDate:
    case Field::ScheduledHasTime:
    case Field::DeadlineHasTime:
    case Field::CreatedAt:
    case Field::CompletedAt:
    case Field::Closed:
    case Field::UpdatedAt:
        return writeDateField(out, column.field, e, ref);
    case Field::Recurring:
        return JsonText::boolean(out, e.recurring);
    case Field::Workspace:
        // value() gives a default workspace when the file's index is not found, so the lookup
        // itself does not fail.
        return JsonText::string(out, m_model.settings().workspaces.value(m_model.file(ref.file).workspace).id);
    case Field::Reminder:
        // Decided by the file, so the entries of one file share the answer.
        return JsonText::boolean(out, m_model.file(ref.file).isMirror);
    case Field::Property:
        return writeCompactProperty(out, e, column.property);
    case Field::Properties:
        return JsonText::stringObject(out, TaskViews::rowProperties(e));
    case Field::TaskCount:
    case Field::NextCount:
    case Field::WaitingCount:
    case Field::Health:
        return writeProjectMember(out, column.field, e, ref);
    }
}

void CompactTaskRows::writeDateField(QByteArray &out, Field field, const TaskEntry &e, GtdModel::Ref ref) const
{
    // One stamp serves three fields. The last argument separates `scheduled` from
    // `scheduled_date`, and likewise for the deadline, while the `_has_time` fields only report
    // whether a time of day is there.
    switch (field) {
    case Field::Scheduled:
        return DateText::appendJsonStampOrNull(out, e.scheduled, false);
    case Field::Deadline:
        return DateText::appendJsonStampOrNull(out, e.deadline, false);
    case Field::ScheduledDate:
        return DateText::appendJsonStampOrNull(out, e.scheduled, true);
    case Field::DeadlineDate:
        return DateText::appendJsonStampOrNull(out, e.deadline, true);
    case Field::ScheduledHasTime:
        return JsonText::boolean(out, e.scheduled.time().has_value());
    case Field::DeadlineHasTime:
        return JsonText::boolean(out, e.deadline.time().has_value());
    case Field::CreatedAt:
        return DateText::appendJsonInstantOrNull(out, e.created);
    case Field::CompletedAt:
    case Field::Closed:
        return DateText::appendJsonInstantOrNull(out, e.closed);
    case Field::UpdatedAt:
        // An entry without a valid update time of its own takes the `modified` time of its file.
        return DateText::appendJsonInstantOrNull(out, e.updatedAt.isValid() ? e.updatedAt : m_model.file(ref.file).modified);
    // Keeps the row well formed if a field that is no date is sent here.
    default:
        return JsonText::null(out);
    }
}

void CompactTaskRows::writeProjectMember(QByteArray &out, Field field, const TaskEntry &e, GtdModel::Ref ref) const
{
    // The project object's members: only project rows of the projects list
    // have them.
    if (!m_projectsOnly || !e.isProject || !m_views)
        return JsonText::null(out);
    // Projects of a mirror file get an empty health, and health() is not called for them.
    if (field == Field::Health)
        return JsonText::string(out, m_model.file(ref.file).isMirror ? QString() : m_views->health(ref).first);
    // Asked for anew by each count column, so a row with all three counts calls tally() three
    // times.
    const TaskViews::ProjectTally tally = m_views->tally(ref);
    // Health has returned above and writeField() sends only four fields here, so the last branch
    // stands for WaitingCount.
    JsonText::number(out, field == Field::TaskCount ? tally.total
                          : field == Field::NextCount ? tally.next
                                                      : tally.waiting);
}
