/*
 * Turns entries of one model snapshot into JSON objects. task() builds the base row; project()
 * starts from that row and adds the member counts of tally(), the verdict of health() and a full
 * task row for each NEXT action. The list methods walk the model with forEach() and pick entries
 * by isProject or isInboxItem(). Nothing here changes the model, and the current time is read from
 * members set at construction. writeEntry() produces the same rows as text, so a member added,
 * renamed or given another value here has to change there too.
 */
#include "halvornd/gtd/TaskViews.h"
#include "platform/FlagValue.h"

#include "halvornd/org/OrgRecurrence.h"
#include "halvornd/org/OrgSanitizer.h"
#include "halvornd/store/DateText.h"

#include <QJsonDocument>
#include <QSet>

#include <algorithm>

namespace {

// Keeps the order of the list; an empty list gives an empty array, not null.
QJsonArray toArray(const QStringList &list)
{
    QJsonArray a;
    for (const QString &s : list)
        a.append(s);
    return a;
}

} // namespace

// The model is held by reference and must outlive the view. Members initialise in the order the
// class declares them, so m_now has to stay declared before m_nowMs and m_today, which are read
// from it.
TaskViews::TaskViews(const GtdModel &model, QDateTime now)
    : m_model(model), m_now(std::move(now)), m_nowMs(m_now.toMSecsSinceEpoch()), m_today(m_now.date())
{
}

// Several values go out under more than one name (task_id and id, project and project_name,
// completed_at and closed), so a change to one has to be made to its twin.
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
    o.insert(QStringLiteral("level"), e.level);
    o.insert(QStringLiteral("file"), f.path);
    o.insert(QStringLiteral("line"), e.line);
    QJsonObject props;
    for (const auto &p : e.properties) {
        QString value = p.second;
        // Names are compared without regard to case, but the row keeps the spelling of the drawer:
        // a true flag under "Focus" comes out as "Focus": "t". A flag value that isTrue() does not
        // accept stays as written.
        const QString upper = p.first.toUpper();
        if (upper == QLatin1String("FOCUS") || upper == QLatin1String("EVERGREEN") || upper == QLatin1String("ONGOING")) {
            if (FlagValue::isTrue(value))
                value = QStringLiteral("t");
        }
        // The description appears twice: restored at the top level, and as stored inside
        // properties. Without the property the top-level member is absent; when it is repeated,
        // the last one wins because insert() replaces.
        if (upper == QLatin1String("DESCRIPTION")) {
            o.insert(QStringLiteral("description"), OrgSanitizer::restoreDescription(value));
        }
        props.insert(p.first, value);
    }
    // A RECUR property that is not empty takes precedence, and the cookies are then not consulted.
    if (e.recurring && e.property(QStringLiteral("RECUR")).isEmpty()) {
        // Repetition only from a repeater cookie: show it the way the editor reads it.
        for (const auto &[key, value] : OrgRecurrence::fromRepeaters(e.scheduled.repeater(), e.deadline.repeater()))
            props.insert(key, value);
    }
    o.insert(QStringLiteral("body"), e.body);
    o.insert(QStringLiteral("outcome"), e.property(QStringLiteral("OUTCOME")));
    o.insert(QStringLiteral("waiting_for"), e.property(QStringLiteral("WAITING_FOR")));
    o.insert(QStringLiteral("links"), e.property(QStringLiteral("LINKS")));
    o.insert(QStringLiteral("effort"), e.property(QStringLiteral("Effort")));
    o.insert(QStringLiteral("tags"), toArray(e.tags));
    o.insert(QStringLiteral("all_tags"), toArray(e.allTags));
    // focus carries the flag as the text "t" or an empty string, is_focus as a boolean.
    o.insert(QStringLiteral("focus"), e.isFocus ? QStringLiteral("t") : QString());
    o.insert(QStringLiteral("is_focus"), e.isFocus);
    o.insert(QStringLiteral("is_done"), e.isDone);
    // Without a project these stay empty, so the three project members are empty strings rather
    // than null or absent.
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
    // Only the calendar day goes here: a stamp of 3 May 2024 at 10:30 gives "2024-05-03", and
    // scheduled_has_time tells that an hour was set. An invalid stamp gives null.
    o.insert(QStringLiteral("scheduled_date"), e.scheduled.isValid() ? QJsonValue(e.scheduled.date().toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("deadline_date"), e.deadline.isValid() ? QJsonValue(e.deadline.date().toString(Qt::ISODate)) : QJsonValue(QJsonValue::Null));
    o.insert(QStringLiteral("scheduled_has_time"), e.scheduled.time().has_value());
    o.insert(QStringLiteral("deadline_has_time"), e.deadline.time().has_value());
    o.insert(QStringLiteral("created_at"), DateText::replyOrNull(e.created));
    o.insert(QStringLiteral("completed_at"), DateText::replyOrNull(e.closed));
    o.insert(QStringLiteral("closed"), DateText::replyOrNull(e.closed));
    // An entry with no update time of its own takes the modification time of its file.
    o.insert(QStringLiteral("updated_at"), e.updatedAt.isValid() ? DateText::replyInstant(e.updatedAt) : DateText::replyInstant(f.modified));
    o.insert(QStringLiteral("recurring"), e.recurring);
    o.insert(QStringLiteral("properties"), props);
    o.insert(QStringLiteral("workspace"), m_model.settings().workspaces.value(f.workspace).id);
    o.insert(QStringLiteral("reminder"), f.isMirror);
    return o;
}

// The text writer's counterpart of the properties loop in task(); the flag and repeater rules of
// both must stay the same. Unlike the object there, this list keeps drawer order and repeated
// names.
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
    if (e.recurring && e.property(QStringLiteral("RECUR")).isEmpty())
        props.append(OrgRecurrence::fromRepeaters(e.scheduled.repeater(), e.deadline.repeater()));
    return props;
}


// Finds the latest activity of the project and its members, counts the open members, then takes
// the first verdict that fits.
QPair<QString, int> TaskViews::health(GtdModel::Ref ref) const
{
    const TaskEntry &p = m_model.entry(ref);
    QDateTime last;
    // Keeps the newest valid time seen so far; invalid ones are passed over.
    auto consider = [&](const TaskEntry &e) {
        for (const QDateTime *t : {&e.created, &e.closed, &e.lastRepeat, &e.updatedAt})
            if (t->isValid() && (!last.isValid() || *t > last))
                last = *t;
    };
    consider(p);
    int open = 0, waiting = 0, next = 0;
    for (const GtdModel::Ref &m : m_model.projectMembers(ref)) {
        const TaskEntry &t = m_model.entry(m);
        // Runs before the open test, so that closing a task counts as activity in the project.
        consider(t);
        if (!t.isOpen())
            continue;
        ++open;
        if (t.state == QLatin1String("WAITING"))
            ++waiting;
        if (t.state == QLatin1String("NEXT"))
            ++next;
    }
    // Reached only when neither the project nor a member has a valid time.
    if (!last.isValid())
        last = m_model.file(ref.file).modified;
    // As last.secsTo(m_now), with the present converted once per view: a
    // local time is converted through the time zone (a lock and a look at
    // the zone file) each time it is asked, once per project otherwise.
    const int staleDays = last.isValid() ? int((m_nowMs - last.toMSecsSinceEpoch()) / 1000 / 86400) : 0;
    // Days are whole and cut off: 950,000,000 ms is 950,000 s, which divided by 86,400 gives 10,
    // not 11.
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
    // An evergreen project may rest without a NEXT action or recent activity, but "empty" and
    // "blocked" still show. The day count is returned unchanged.
    if (p.evergreen && (verdict == QLatin1String("stuck") || verdict == QLatin1String("stale")))
        verdict = QStringLiteral("healthy");
    // A time later than the present makes the difference negative; it is reported as 0.
    return {verdict, std::max(0, staleDays)};
}

// One pass over the members. total takes every member and open follows isOpen(), while the other
// counts go by state. A member that is not done and has another keyword enters none of those, so
// they need not add up to total.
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
            // CANCELLED is looked at only among done members, so done and cancelled never count
            // the same one.
            if (t.state == QLatin1String("CANCELLED"))
                ++c.cancelled;
            else
                ++c.done;
        } else if (t.state == QLatin1String("NEXT")) {
            ++c.next;
            // Taken from the first NEXT member with a title; an empty title leaves the place to a
            // later one.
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

// Later inserts replace members of the same name that task() has set.
QJsonObject TaskViews::project(GtdModel::Ref ref) const
{
    QJsonObject o = task(ref);
    const TaskEntry &p = m_model.entry(ref);
    const GtdModel::Resolved &r = m_model.resolved(ref);
    const ProjectTally counted = tally(ref);
    // The names bind by position, not by name. Reordering the fields of ProjectTally would swap
    // counts here without a compile error, as most are int.
    const auto &[total, done, next, waiting, todo, someday, cancelled, open, nextRefs, firstNext] = counted;
    QJsonArray nextActions;
    // Uses task() even for a member that is itself a project, so rows do not nest further.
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
    // Entries of a mirror file get no verdict: the text is empty, the days are 0 and health() is
    // not run.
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
    // " 3 " gives 3, while "3 years" or an empty value fails to convert and gives null.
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

QJsonArray TaskViews::projects() const
{
    QJsonArray out;
    m_model.forEach([&](GtdModel::Ref ref) {
        if (m_model.entry(ref).isProject)
            out.append(project(ref));
    });
    return out;
}

// Done entries and project headings in an inbox file do not count as inbox items.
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
