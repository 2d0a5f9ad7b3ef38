// TaskViews: the compact JSON text of one task or project row.
#include "halvornd/gtd/TaskViews.h"

#include "halvornd/org/OrgSanitizer.h"
#include "halvornd/store/DateText.h"
#include "halvornd/store/JsonText.h"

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
    flag("is_done", e.isDone);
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
