#include "halvornd/gtd/TaskViews.h"
#include "halvornd/org/FlagValue.h"

#include "halvornd/org/OrgSanitizer.h"
#include "halvornd/store/DateText.h"
#include "halvornd/store/JsonText.h"

#include <QJsonDocument>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <numeric>

namespace {

QJsonArray toArray(const QStringList &list)
{
    QJsonArray a;
    for (const QString &s : list)
        a.append(s);
    return a;
}

} // namespace

TaskViews::TaskViews(const GtdModel &model, QDateTime now)
    : m_model(model), m_now(std::move(now)), m_nowMs(m_now.toMSecsSinceEpoch()), m_today(m_now.date())
{
}

QJsonObject TaskViews::task(GtdModel::Ref ref) const
{
    const TaskEntry &e = m_model.entry(ref);
    const GtdModel::Resolved &r = m_model.resolved(ref);
    const FileSnapshot &f = m_model.file(ref.file);
    QJsonObject o;
    o.insert(QStringLiteral("task_id"), r.taskId);
    o.insert(QStringLiteral("id"), r.taskId);
    o.insert(QStringLiteral("title"), e.title);
    o.insert(QStringLiteral("state"), e.state);
    o.insert(QStringLiteral("priority"), e.priority);
    if (e.commented)
        o.insert(QStringLiteral("commented"), true); // a COMMENT heading (org leaves it out of exports and agendas)
    o.insert(QStringLiteral("level"), e.level);
    o.insert(QStringLiteral("file"), f.path);
    o.insert(QStringLiteral("line"), e.line);
    QJsonObject props;
    for (const auto &p : e.properties) {
        QString value = p.second;
        const QString upper = p.first.toUpper();
        if (upper == QLatin1String("FOCUS") || upper == QLatin1String("EVERGREEN") || upper == QLatin1String("ONGOING")) {
            if (FlagValue::isTrue(value))
                value = QStringLiteral("t");
        }
        if (upper == QLatin1String("DESCRIPTION")) {
            o.insert(QStringLiteral("description"), OrgSanitizer::restoreDescription(value));
        }
        props.insert(p.first, value);
    }
    if (e.recurring && e.property(QStringLiteral("RECUR")).isEmpty()) {
        // Repetition only from a repeater cookie: show it the way the editor reads it.
        const bool fromScheduled = e.scheduled.repeater().has_value();
        const auto rep = fromScheduled ? e.scheduled.repeater() : e.deadline.repeater();
        if (rep) {
            props.insert(QStringLiteral("RECUR"), e.frequency);
            props.insert(QStringLiteral("RECUR_FROM"), rep->mark == ".+" ? QStringLiteral("completion")
                                                       : fromScheduled    ? QStringLiteral("scheduled")
                                                                          : QStringLiteral("deadline"));
            if (rep->value > 1)
                props.insert(QStringLiteral("RECUR_INTERVAL"), QString::number(rep->value));
        }
    }
    o.insert(QStringLiteral("body"), e.body);
    o.insert(QStringLiteral("outcome"), e.property(QStringLiteral("OUTCOME")));
    o.insert(QStringLiteral("waiting_for"), e.property(QStringLiteral("WAITING_FOR")));
    o.insert(QStringLiteral("links"), e.property(QStringLiteral("LINKS")));
    o.insert(QStringLiteral("effort"), e.property(QStringLiteral("Effort")));
    o.insert(QStringLiteral("tags"), toArray(e.tags));
    o.insert(QStringLiteral("all_tags"), toArray(e.allTags));
    o.insert(QStringLiteral("focus"), e.isFocus ? QStringLiteral("t") : QString());
    o.insert(QStringLiteral("is_focus"), e.isFocus);
    QString projectId, projectName;
    if (r.project.isValid()) {
        projectId = m_model.resolved(r.project).taskId;
        projectName = m_model.projectTitle(r.project);
    }
    o.insert(QStringLiteral("project_id"), projectId);
    o.insert(QStringLiteral("project"), projectName);
    o.insert(QStringLiteral("project_name"), projectName);
    const QString areaName = m_model.areaName(r.areaId);
    o.insert(QStringLiteral("area_id"), r.areaId);
    o.insert(QStringLiteral("area"), areaName);
    o.insert(QStringLiteral("area_name"), areaName);
    o.insert(QStringLiteral("parent_id"), r.parentId);
    o.insert(QStringLiteral("scheduled"), DateText::replyOrNull(e.scheduled));
    o.insert(QStringLiteral("deadline"), DateText::replyOrNull(e.deadline));
    o.insert(QStringLiteral("scheduled_date"), e.scheduled.isValid() ? QJsonValue(e.scheduled.date().toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("deadline_date"), e.deadline.isValid() ? QJsonValue(e.deadline.date().toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("scheduled_has_time"), e.scheduled.time().has_value());
    o.insert(QStringLiteral("deadline_has_time"), e.deadline.time().has_value());
    o.insert(QStringLiteral("created_at"), DateText::replyOrNull(e.created));
    o.insert(QStringLiteral("completed_at"), DateText::replyOrNull(e.closed));
    o.insert(QStringLiteral("closed"), DateText::replyOrNull(e.closed));
    o.insert(QStringLiteral("updated_at"), e.updatedAt.isValid() ? DateText::replyInstant(e.updatedAt) : DateText::replyInstant(f.modified));
    o.insert(QStringLiteral("recurring"), e.recurring);
    o.insert(QStringLiteral("properties"), props);
    o.insert(QStringLiteral("workspace"), m_model.settings().workspaces.value(f.workspace).id);
    o.insert(QStringLiteral("reminder"), f.isMirror);
    return o;
}

QList<QPair<QString, QString>> TaskViews::rowProperties(const TaskEntry &e)
{
    QList<QPair<QString, QString>> props;
    props.reserve(e.properties.size() + 3);
    for (const auto &p : e.properties) {
        QString value = p.second;
        const QString upper = p.first.toUpper();
        if (upper == QLatin1String("FOCUS") || upper == QLatin1String("EVERGREEN") || upper == QLatin1String("ONGOING")) {
            if (FlagValue::isTrue(value))
                value = QStringLiteral("t");
        }
        props.append({p.first, value});
    }
    if (e.recurring && e.property(QStringLiteral("RECUR")).isEmpty()) {
        const bool fromScheduled = e.scheduled.repeater().has_value();
        const auto rep = fromScheduled ? e.scheduled.repeater() : e.deadline.repeater();
        if (rep) {
            props.append({QStringLiteral("RECUR"), e.frequency});
            props.append({QStringLiteral("RECUR_FROM"), rep->mark == ".+" ? QStringLiteral("completion")
                                                        : fromScheduled    ? QStringLiteral("scheduled")
                                                                           : QStringLiteral("deadline")});
            if (rep->value > 1)
                props.append({QStringLiteral("RECUR_INTERVAL"), QString::number(rep->value)});
        }
    }
    return props;
}

// The members of task() and, for a project, those project() adds, in the
// order QJsonObject keeps them (sorted keys): the bytes of
// QJsonDocument(task(ref) or project(ref)).toJson(Compact).
void TaskViews::writeEntry(QByteArray &out, GtdModel::Ref ref, bool asProject) const
{
    const TaskEntry &e = m_model.entry(ref);
    const GtdModel::Resolved &r = m_model.resolved(ref);
    const FileSnapshot &f = m_model.file(ref.file);

    const QList<QPair<QString, QString>> props = rowProperties(e);
    QString description;
    bool hasDescription = false;
    for (const auto &p : e.properties) {
        if (p.first.toUpper() == QLatin1String("DESCRIPTION")) {
            description = OrgSanitizer::restoreDescription(p.second);
            hasDescription = true;
        }
    }
    QString projectId, projectName;
    if (r.project.isValid()) {
        projectId = m_model.resolved(r.project).taskId;
        projectName = m_model.projectTitle(r.project);
    }
    const QString areaName = m_model.areaName(r.areaId);

    // What project() adds.
    const ProjectTally counted = asProject ? tally(ref) : ProjectTally{};
    const auto &[total, done, next, waiting, todo, someday, cancelled, open, nextActions, firstNext] = counted;
    QPair<QString, int> health;
    if (asProject && !f.isMirror)
        health = this->health(ref);
    auto key = [&out](const char *name) {
        out += ',';
        out += '"';
        out += name;
        out += "\":";
    };
    auto text = [&](const char *name, const QString &value) {
        key(name);
        JsonText::string(out, value);
    };
    auto count = [&](const char *name, qint64 value) {
        key(name);
        JsonText::number(out, value);
    };
    auto flag = [&](const char *name, bool value) {
        key(name);
        JsonText::boolean(out, value);
    };

    out += "{\"all_tags\":";
    JsonText::stringArray(out, e.allTags);
    text("area", areaName);
    text("area_id", r.areaId);
    text("area_name", areaName);
    text("body", e.body);
    if (asProject)
        count("cancelled_count", cancelled);
    key("closed");
    DateText::appendJsonInstantOrNull(out, e.closed);
    if (e.commented)
        flag("commented", true);
    key("completed_at");
    DateText::appendJsonInstantOrNull(out, e.closed);
    if (asProject)
        count("completed_count", done);
    key("created_at");
    DateText::appendJsonInstantOrNull(out, e.created);
    key("deadline");
    DateText::appendJsonStampOrNull(out, e.deadline, false);
    key("deadline_date");
    DateText::appendJsonStampOrNull(out, e.deadline, true);
    flag("deadline_has_time", e.deadline.time().has_value());
    if (hasDescription)
        text("description", description);
    if (asProject)
        count("done_count", done);
    text("effort", e.property(QStringLiteral("Effort")));
    if (asProject)
        flag("evergreen", e.evergreen);
    text("file", f.path);
    text("focus", e.isFocus ? QStringLiteral("t") : QString());
    if (asProject) {
        text("health", health.first);
        key("horizon");
        bool ok = false;
        const int horizon = e.property(QStringLiteral("HORIZON")).trimmed().toInt(&ok);
        if (ok)
            JsonText::number(out, horizon);
        else
            JsonText::null(out);
    }
    text("id", r.taskId);
    flag("is_focus", e.isFocus);
    count("level", e.level);
    count("line", e.line);
    text("links", e.property(QStringLiteral("LINKS")));
    if (asProject) {
        text("next_action", firstNext);
        key("next_actions");
        out += '[';
        for (qsizetype i = 0; i < nextActions.size(); ++i) {
            if (i > 0)
                out += ',';
            const QByteArrayView written = m_taskRow ? m_taskRow(nextActions.at(i)) : QByteArrayView();
            if (written.isEmpty())
                writeEntry(out, nextActions.at(i), false);
            else
                out += written;
        }
        out += ']';
        count("next_count", next);
        count("open_count", open);
    }
    text("outcome", e.property(QStringLiteral("OUTCOME")));
    text("parent_id", r.parentId);
    text("priority", e.priority);
    text("project", projectName);
    text("project_id", projectId);
    text("project_name", projectName);
    key("properties");
    JsonText::stringObject(out, props);
    flag("recurring", e.recurring);
    flag("reminder", f.isMirror);
    key("scheduled");
    DateText::appendJsonStampOrNull(out, e.scheduled, false);
    key("scheduled_date");
    DateText::appendJsonStampOrNull(out, e.scheduled, true);
    flag("scheduled_has_time", e.scheduled.time().has_value());
    if (asProject) {
        count("someday_count", someday);
        count("stale_days", health.second);
    }
    text("state", e.state);
    key("tags");
    JsonText::stringArray(out, e.tags);
    if (asProject)
        count("task_count", total);
    text("task_id", r.taskId);
    if (asProject) {
        key("tasks");
        out += "{\"cancelled\":";
        JsonText::number(out, cancelled);
        out += ",\"done\":";
        JsonText::number(out, done);
        out += ",\"next\":";
        JsonText::number(out, next);
        out += ",\"open\":";
        JsonText::number(out, open);
        out += ",\"someday\":";
        JsonText::number(out, someday);
        out += ",\"todo\":";
        JsonText::number(out, todo);
        out += ",\"total\":";
        JsonText::number(out, total);
        out += ",\"waiting\":";
        JsonText::number(out, waiting);
        out += '}';
    }
    text("title", e.title);
    if (asProject)
        count("todo_count", todo);
    key("updated_at");
    out += '"';
    DateText::appendReplyInstant(out, e.updatedAt.isValid() ? e.updatedAt : f.modified);
    out += '"';
    if (asProject)
        count("waiting_count", waiting);
    text("waiting_for", e.property(QStringLiteral("WAITING_FOR")));
    text("workspace", m_model.settings().workspaces.value(f.workspace).id);
    out += '}';
}

QPair<QString, int> TaskViews::health(GtdModel::Ref ref) const
{
    const TaskEntry &p = m_model.entry(ref);
    QDateTime last;
    auto consider = [&](const TaskEntry &e) {
        for (const QDateTime *t : {&e.created, &e.closed, &e.lastRepeat, &e.updatedAt})
            if (t->isValid() && (!last.isValid() || *t > last))
                last = *t;
    };
    consider(p);
    int open = 0, waiting = 0, next = 0;
    for (const GtdModel::Ref &m : m_model.projectMembers(ref)) {
        const TaskEntry &t = m_model.entry(m);
        consider(t);
        if (!t.isOpen())
            continue;
        ++open;
        if (t.state == QLatin1String("WAITING"))
            ++waiting;
        if (t.state == QLatin1String("NEXT"))
            ++next;
    }
    if (!last.isValid())
        last = m_model.file(ref.file).modified;
    // As last.secsTo(m_now), with the present converted once per view: a
    // local time is converted through the time zone (a lock and a look at
    // the zone file) each time it is asked, once per project otherwise.
    const int staleDays = last.isValid() ? int((m_nowMs - last.toMSecsSinceEpoch()) / 1000 / 86400) : 0;
    QString verdict;
    if (open == 0)
        verdict = QStringLiteral("empty");
    else if (waiting == open)
        verdict = QStringLiteral("blocked");
    else if (next == 0)
        verdict = QStringLiteral("stuck");
    else if (staleDays > m_model.settings().staleDays)
        verdict = QStringLiteral("stale");
    else
        verdict = QStringLiteral("healthy");
    if (p.evergreen && (verdict == QLatin1String("stuck") || verdict == QLatin1String("stale")))
        verdict = QStringLiteral("healthy");
    return {verdict, std::max(0, staleDays)};
}

TaskViews::ProjectTally TaskViews::tally(GtdModel::Ref project) const
{
    ProjectTally c;
    for (const GtdModel::Ref &m : m_model.projectMembers(project)) {
        const TaskEntry &t = m_model.entry(m);
        ++c.total;
        if (t.isOpen())
            ++c.open;
        // Done by the member's own file's done-type keywords, not by the word DONE.
        if (t.isDone) {
            if (t.state == QLatin1String("CANCELLED"))
                ++c.cancelled;
            else
                ++c.done;
        } else if (t.state == QLatin1String("NEXT")) {
            ++c.next;
            if (c.firstNext.isEmpty())
                c.firstNext = t.title;
            c.nextActions.append(m);
        } else if (t.state == QLatin1String("WAITING"))
            ++c.waiting;
        else if (t.state == QLatin1String("TODO"))
            ++c.todo;
        else if (t.state == QLatin1String("SOMEDAY"))
            ++c.someday;
    }
    return c;
}

QJsonObject TaskViews::project(GtdModel::Ref ref) const
{
    QJsonObject o = task(ref);
    const TaskEntry &p = m_model.entry(ref);
    const GtdModel::Resolved &r = m_model.resolved(ref);
    const ProjectTally counted = tally(ref);
    const auto &[total, done, next, waiting, todo, someday, cancelled, open, nextRefs, firstNext] = counted;
    QJsonArray nextActions;
    for (const GtdModel::Ref &m : nextRefs)
        nextActions.append(task(m));
    o.insert(QStringLiteral("task_count"), total);
    o.insert(QStringLiteral("completed_count"), done);
    o.insert(QStringLiteral("next_count"), next);
    o.insert(QStringLiteral("waiting_count"), waiting);
    o.insert(QStringLiteral("todo_count"), todo);
    o.insert(QStringLiteral("someday_count"), someday);
    o.insert(QStringLiteral("done_count"), done);
    o.insert(QStringLiteral("cancelled_count"), cancelled);
    o.insert(QStringLiteral("open_count"), open);
    o.insert(QStringLiteral("tasks"), QJsonObject{{QStringLiteral("total"), total}, {QStringLiteral("open"), open},
                                                  {QStringLiteral("next"), next}, {QStringLiteral("todo"), todo},
                                                  {QStringLiteral("waiting"), waiting}, {QStringLiteral("someday"), someday},
                                                  {QStringLiteral("done"), done}, {QStringLiteral("cancelled"), cancelled}});
    o.insert(QStringLiteral("next_action"), firstNext);
    o.insert(QStringLiteral("next_actions"), nextActions);
    if (m_model.file(ref.file).isMirror) {
        o.insert(QStringLiteral("health"), QString());
        o.insert(QStringLiteral("stale_days"), 0);
    } else {
        const auto h = health(ref);
        o.insert(QStringLiteral("health"), h.first);
        o.insert(QStringLiteral("stale_days"), h.second);
    }
    o.insert(QStringLiteral("evergreen"), p.evergreen);
    bool ok = false;
    const int horizon = p.property(QStringLiteral("HORIZON")).trimmed().toInt(&ok);
    o.insert(QStringLiteral("horizon"), ok ? QJsonValue(horizon) : QJsonValue());
    // A nested project names its enclosing project.
    QString outerId, outerTitle;
    if (r.project.isValid()) {
        outerId = m_model.resolved(r.project).taskId;
        outerTitle = m_model.projectTitle(r.project);
    }
    o.insert(QStringLiteral("project_id"), outerId);
    o.insert(QStringLiteral("project"), outerTitle);
    o.insert(QStringLiteral("project_name"), outerTitle);
    return o;
}

QJsonArray TaskViews::tasks() const
{
    QJsonArray out;
    m_model.forEach([&](GtdModel::Ref ref) { out.append(task(ref)); });
    return out;
}

QByteArray TaskViews::fileRows(int fi, QList<qsizetype> *starts) const
{
    QByteArray out;
    const qsizetype count = m_model.file(fi).entries.size();
    // About the usual size of a row each (the spare room goes at the end),
    // so that the rows are not moved again and again as they grow.
    out.reserve(count * 1280);
    if (starts)
        starts->reserve(count);
    for (int ei = 0; ei < count; ++ei) {
        if (ei > 0)
            out += ',';
        if (starts)
            starts->append(out.size());
        writeTask(out, GtdModel::Ref{fi, ei});
    }
    out.squeeze(); // kept until the file changes: no spare capacity
    return out;
}

namespace {
// Calls `part` with each text of one entry's rows key, in key order; stops
// at the first call that returns false.
template<typename Part>
bool forEachRowsKeyPart(const GtdModel &model, GtdModel::Ref ref, Part &&part)
{
    const GtdModel::Resolved &r = model.resolved(ref);
    static const QString none;
    const bool hasProject = r.project.isValid();
    return part(r.taskId) && part(r.parentId) && part(r.areaId) && part(model.areaName(r.areaId))
        && part(hasProject ? model.resolved(r.project).taskId : none)
        && part(hasProject ? model.entry(r.project).title : none);
}
} // namespace

TaskViews::RowsKey TaskViews::fileRowsKey(int fi) const
{
    const FileSnapshot &f = m_model.file(fi);
    RowsKey key{m_model.settings().workspaces.value(f.workspace).id, {}};
    key.parts.reserve(f.entries.size() * rowsKeyParts);
    for (int ei = 0; ei < f.entries.size(); ++ei)
        forEachRowsKeyPart(m_model, GtdModel::Ref{fi, ei}, [&key](const QString &part) {
            key.parts.append(part);
            return true;
        });
    return key;
}

bool TaskViews::hasRowsKey(int fi, const RowsKey &key) const
{
    const FileSnapshot &f = m_model.file(fi);
    if (key.parts.size() != f.entries.size() * rowsKeyParts
        || key.workspace != m_model.settings().workspaces.value(f.workspace).id)
        return false;
    qsizetype at = 0;
    for (int ei = 0; ei < f.entries.size(); ++ei)
        if (!forEachRowsKeyPart(m_model, GtdModel::Ref{fi, ei},
                                [&key, &at](const QString &part) { return key.parts.at(at++) == part; }))
            return false;
    return true;
}

QByteArray TaskViews::joinRows(const QList<QByteArray> &chunks, QByteArrayView prefix, QByteArrayView suffix)
{
    qsizetype size = prefix.size() + 2 + suffix.size();
    for (const QByteArray &chunk : chunks)
        size += chunk.size() + 1;
    QByteArray out;
    out.reserve(size);
    out += prefix;
    out += '[';
    bool first = true;
    for (const QByteArray &chunk : chunks) {
        if (chunk.isEmpty())
            continue;
        if (!first)
            out += ',';
        out += chunk;
        first = false;
    }
    out += ']';
    out += suffix;
    return out;
}

QByteArray TaskViews::tasksJson() const
{
    // Each file's tasks are serialised on a worker of their own, then joined:
    // the bytes are those of the QJsonArray of tasks() in compact form.
    QList<int> files(m_model.files().size());
    std::iota(files.begin(), files.end(), 0);
    return joinRows(QtConcurrent::blockingMapped(files, [this](int fi) { return fileRows(fi); }));
}

QList<QByteArray> TaskViews::projectRowsByFile() const
{
    QList<int> files(m_model.files().size());
    std::iota(files.begin(), files.end(), 0);
    return QtConcurrent::blockingMapped(files, [this](int fi) {
        QByteArray out;
        const qsizetype count = m_model.file(fi).entries.size();
        // Room for the usual size of a project row with its next actions, so
        // that the row is not moved again and again as it grows.
        qsizetype projects = 0;
        for (int ei = 0; ei < count; ++ei)
            projects += m_model.entry(GtdModel::Ref{fi, ei}).isProject ? 1 : 0;
        out.reserve(projects * 4096);
        for (int ei = 0; ei < count; ++ei) {
            const GtdModel::Ref ref{fi, ei};
            if (!m_model.entry(ref).isProject)
                continue;
            if (!out.isEmpty())
                out += ',';
            writeProject(out, ref);
        }
        return out;
    });
}

QByteArray TaskViews::projectsJson(QByteArrayView prefix, QByteArrayView suffix) const
{
    return joinRows(projectRowsByFile(), prefix, suffix);
}

QList<QByteArray> TaskViews::projectsPieces(QByteArrayView prefix, QByteArrayView suffix) const
{
    return rowPieces(projectRowsByFile(), prefix, suffix);
}

QList<QByteArray> TaskViews::rowPieces(const QList<QByteArray> &chunks, QByteArrayView prefix, QByteArrayView suffix)
{
    QList<QByteArray> pieces;
    pieces.reserve(chunks.size() * 2 + 2);
    pieces.append(prefix.toByteArray() + '[');
    bool first = true;
    for (const QByteArray &chunk : chunks) {
        if (chunk.isEmpty())
            continue;
        if (!first)
            pieces.append(QByteArrayLiteral(","));
        pieces.append(chunk);
        first = false;
    }
    pieces.append(']' + suffix.toByteArray());
    return pieces;
}

QJsonArray TaskViews::projects() const
{
    QJsonArray out;
    m_model.forEach([&](GtdModel::Ref ref) {
        if (m_model.entry(ref).isProject)
            out.append(project(ref));
    });
    return out;
}

bool TaskViews::isInboxItem(GtdModel::Ref ref) const
{
    const TaskEntry &e = m_model.entry(ref);
    return m_model.file(ref.file).isInbox && e.isOpen() && !e.isProject;
}

QJsonArray TaskViews::inboxTasks() const
{
    QJsonArray out;
    m_model.forEach([&](GtdModel::Ref ref) {
        if (isInboxItem(ref))
            out.append(task(ref));
    });
    return out;
}
