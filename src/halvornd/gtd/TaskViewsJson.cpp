// TaskViews: the compact JSON text of one task or project row.
#include "halvornd/gtd/TaskViews.h"

#include "halvornd/org/OrgSanitizer.h"
#include "halvornd/store/DateText.h"
#include "halvornd/store/JsonText.h"

#include <optional>
#include <utility>

namespace {

// Members of a JSON object after its first, each as ,"name":value.
struct TaskViewsMembers
{
    // The caller's buffer, held by reference: each call appends to it at once, so the order of
    // calls is the order of the bytes.
    QByteArray &out;

    // The comma comes first, so the object's first member must already be written. The name is not
    // escaped and has to be a plain literal: key("level") appends ,"level": and the value must
    // follow.
    void key(const char *name) const
    {
        out += ',';
        out += '"';
        out += name;
        out += "\":";
    }
    void text(const char *name, const QString &value) const
    {
        key(name);
        JsonText::string(out, value);
    }
    void count(const char *name, qint64 value) const
    {
        key(name);
        JsonText::number(out, value);
    }
    void flag(const char *name, bool value) const
    {
        key(name);
        JsonText::boolean(out, value);
    }
    void texts(const char *name, const QStringList &values) const
    {
        key(name);
        JsonText::stringArray(out, values);
    }
    // An instant as UTC text, or null.
    void instant(const char *name, const QDateTime &value) const
    {
        key(name);
        DateText::appendJsonInstantOrNull(out, value);
    }
    // A timestamp as text (its date alone when `dateOnly`), or null.
    void stamp(const char *name, const OrgTimestamp &value, bool dateOnly) const
    {
        key(name);
        DateText::appendJsonStampOrNull(out, value, dateOnly);
    }
};

// The DESCRIPTION property as the user wrote it, when the entry has one.
std::optional<QString> taskViewsDescription(const TaskEntry &e)
{
    // Stays unset when there is no such property, which leaves the member out; a property with an
    // empty value still sets it. Of repeated properties the last one wins, as with insert() in
    // task().
    std::optional<QString> description;
    for (const auto &p : e.properties) {
        if (p.first.toUpper() == QLatin1String("DESCRIPTION"))
            description = OrgSanitizer::restoreDescription(p.second);
    }
    return description;
}

// A project's HORIZON property as a number, null when it is none.
void taskViewsHorizon(QByteArray &out, const TaskEntry &e)
{
    // Must parse as project() does, trimming included, or the two forms of the row would differ.
    bool ok = false;
    const int horizon = e.property(QStringLiteral("HORIZON")).trimmed().toInt(&ok);
    if (ok)
        JsonText::number(out, horizon);
    else
        JsonText::null(out);
}

} // namespace

// A project's NEXT actions as task rows: the row already written for the
// task list when there is one, else written here.
void TaskViews::writeNextActions(QByteArray &out, const QList<GtdModel::Ref> &nextActions) const
{
    // The brackets are written even with no NEXT action, giving [].
    out += '[';
    for (qsizetype i = 0; i < nextActions.size(); ++i) {
        if (i > 0)
            out += ',';
        // An unset std::function throws when called, hence the test. projectRowsByFile() runs this
        // on several threads at once, so the source has to bear concurrent calls.
        const QByteArrayView written = m_taskRow ? m_taskRow(nextActions.at(i)) : QByteArrayView();
        // Passing false writes a member as a plain task row even if it is a project. This also
        // ends the recursion, since a task row has no next actions.
        if (written.isEmpty())
            writeEntry(out, nextActions.at(i), false);
        else
            out += written;
    }
    out += ']';
}

// A project's "tasks" member: its counts by state, keys sorted.
void TaskViews::writeTally(QByteArray &out, const ProjectTally &t)
{
    // Each key brings its own punctuation: the first opens the object, the others start with a
    // comma. Moving or adding a first entry means moving the brace as well.
    const std::pair<const char *, int> counts[] = {{"{\"cancelled\":", t.cancelled}, {",\"done\":", t.done},
                                                   {",\"next\":", t.next},           {",\"open\":", t.open},
                                                   {",\"someday\":", t.someday},     {",\"todo\":", t.todo},
                                                   {",\"total\":", t.total},         {",\"waiting\":", t.waiting}};
    for (const auto &[name, value] : counts) {
        out += name;
        JsonText::number(out, value);
    }
    out += '}';
}

// The members of task() and, for a project, those project() adds, in the
// order QJsonObject keeps them (sorted keys): the bytes of
// QJsonDocument(task(ref) or project(ref)).toJson(Compact).
void TaskViews::writeEntry(QByteArray &out, GtdModel::Ref ref, bool asProject) const
{
    // Runs on several threads at once for different files, each with its own buffer, and only
    // reads the view and the model.
    const TaskEntry &e = m_model.entry(ref);
    const GtdModel::Resolved &r = m_model.resolved(ref);
    const FileSnapshot &f = m_model.file(ref.file);
    const std::optional<QString> description = taskViewsDescription(e);
    const QString projectId = r.project.isValid() ? m_model.resolved(r.project).taskId : QString();
    const QString projectName = r.project.isValid() ? m_model.projectTitle(r.project) : QString();
    const QString areaName = m_model.areaName(r.areaId);
    // What project() adds.
    const ProjectTally counted = asProject ? tally(ref) : ProjectTally{};
    // For a task or a mirror file the pair is an empty text and 0, the values project() gives for
    // a mirror. The local variable hides the method of the same name, hence this->.
    const QPair<QString, int> health = asProject && !f.isMirror ? this->health(ref) : QPair<QString, int>();
    const TaskViewsMembers m{out};

    // Written by hand because the first member has no comma before it.
    out += "{\"all_tags\":";
    JsonText::stringArray(out, e.allTags);
    // From here each member must stand at its sorted place, with those of projects mixed in
    // between. A new one goes where its name sorts, not at the end of its group, and into task()
    // or project() as well.
    m.text("area", areaName);
    m.text("area_id", r.areaId);
    m.text("area_name", areaName);
    m.text("body", e.body);
    if (asProject)
        m.count("cancelled_count", counted.cancelled);
    m.instant("closed", e.closed);
    m.instant("completed_at", e.closed);
    if (asProject)
        m.count("completed_count", counted.done);
    m.instant("created_at", e.created);
    m.stamp("deadline", e.deadline, false);
    m.stamp("deadline_date", e.deadline, true);
    m.flag("deadline_has_time", e.deadline.time().has_value());
    // Left out altogether when the entry has no such property, as in task().
    if (description)
        m.text("description", *description);
    if (asProject)
        m.count("done_count", counted.done);
    m.text("effort", e.property(QStringLiteral("Effort")));
    if (asProject)
        m.flag("evergreen", e.evergreen);
    m.text("file", f.path);
    // The same fact is given again as a boolean under is_focus.
    m.text("focus", e.isFocus ? QStringLiteral("t") : QString());
    if (asProject) {
        m.text("health", health.first);
        m.key("horizon");
        taskViewsHorizon(out, e);
    }
    m.text("id", r.taskId);
    m.flag("is_done", e.isDone);
    m.flag("is_focus", e.isFocus);
    m.count("level", e.level);
    m.count("line", e.line);
    m.text("links", e.property(QStringLiteral("LINKS")));
    if (asProject) {
        m.text("next_action", counted.firstNext);
        m.key("next_actions");
        // Appends whole task rows to the same buffer, in the order tally() met the members.
        writeNextActions(out, counted.nextActions);
        m.count("next_count", counted.next);
        m.count("open_count", counted.open);
    }
    m.text("outcome", e.property(QStringLiteral("OUTCOME")));
    m.text("parent_id", r.parentId);
    m.text("priority", e.priority);
    // For a nested project these name the enclosing project, not the row's own.
    m.text("project", projectName);
    m.text("project_id", projectId);
    m.text("project_name", projectName);
    m.key("properties");
    // Receives the drawer in file order with the implied repeat keys last, so a key from a
    // repeater cookie replaces an equal one in the drawer.
    JsonText::stringObject(out, rowProperties(e));
    m.flag("recurring", e.recurring);
    m.flag("reminder", f.isMirror);
    m.stamp("scheduled", e.scheduled, false);
    m.stamp("scheduled_date", e.scheduled, true);
    m.flag("scheduled_has_time", e.scheduled.time().has_value());
    if (asProject) {
        m.count("someday_count", counted.someday);
        m.count("stale_days", health.second);
    }
    m.text("state", e.state);
    m.texts("tags", e.tags);
    if (asProject)
        m.count("task_count", counted.total);
    m.text("task_id", r.taskId);
    // "tasks" follows "task_count" and "task_id" because the underscore sorts before the letter s.
    if (asProject) {
        m.key("tasks");
        writeTally(out, counted);
    }
    m.text("title", e.title);
    if (asProject)
        m.count("todo_count", counted.todo);
    // The quotes are written here, around the bare text that the call below appends. As in task(),
    // the file's modification time stands in when the entry has no update time.
    m.key("updated_at");
    out += '"';
    DateText::appendReplyInstant(out, e.updatedAt.isValid() ? e.updatedAt : f.modified);
    out += '"';
    if (asProject)
        m.count("waiting_count", counted.waiting);
    m.text("waiting_for", e.property(QStringLiteral("WAITING_FOR")));
    // An unknown workspace key makes value() return a default one, whose id is then written.
    m.text("workspace", m_model.settings().workspaces.value(f.workspace).id);
    out += '}';
}
