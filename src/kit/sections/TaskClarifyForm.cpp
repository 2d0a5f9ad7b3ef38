/*
 * Turns daemon replies into areas and projects for the clarify sheet, and the sheet's choices back
 * into request parameters. It keeps no state: the caller holds the parsed lists and passes them in
 * again for filtering. An empty id stands for "none chosen" throughout, for areas and projects
 * alike.
 */
#include "kit/sections/TaskClarifyForm.h"

#include "kit/GTDStateStyle.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

QStringList TaskClarifyForm::states()
{
    return {QStringLiteral("NEXT"), QStringLiteral("TODO"), QStringLiteral("WAITING"), QStringLiteral("SOMEDAY")};
}

QString TaskClarifyForm::initialState(const QString &currentState)
{
    // Only an empty state is replaced. One outside states() is kept as it is, so it can be sent
    // back unchanged.
    return currentState.isEmpty() ? QStringLiteral("TODO") : currentState;
}

QString TaskClarifyForm::stateLabel(const QString &state)
{
    return GTDStateStyle::localizedStateName(state);
}

std::optional<QList<TaskClarifyForm::Area>> TaskClarifyForm::parseAreas(const QJsonValue &data)
{
    // No value means an unusable reply, while an empty array gives an empty list; the caller can
    // tell the two apart.
    if (!data.isArray())
        return std::nullopt;
    QList<Area> areas;
    for (const QJsonValue &entry : data.toArray()) {
        const QJsonObject o = entry.toObject();
        const QJsonValue id = o.value(QStringLiteral("id"));
        // An entry that is not an object reads as an empty one and is skipped here too.
        if (!id.isString())
            continue;
        Area a;
        a.id = id.toString();
        const QJsonValue name = o.value(QStringLiteral("name"));
        a.name = name.isString() ? name.toString() : a.id;
        const QJsonValue icon = o.value(QStringLiteral("icon"));
        a.icon = icon.isString() ? icon.toString() : QStringLiteral("\U0001F4C1");
        const QJsonValue order = o.value(QStringLiteral("sort_order"));
        // Only whole numbers count: 3 is taken, while 2.5 or a text leaves the default 999.
        if (order.isDouble() && order.toDouble() == std::floor(order.toDouble()))
            a.sortOrder = qint64(order.toDouble());
        areas << a;
    }
    // Stability keeps reply order for ties: orders 10, 999, 10 become first 10, second 10, 999.
    std::stable_sort(areas.begin(), areas.end(), [](const Area &x, const Area &y) { return x.sortOrder < y.sortOrder; });
    return areas;
}

QString TaskClarifyForm::withoutCookies(const QString &title)
{
    // The blanks before a cookie go with it, so "Ship release [2/5]" becomes "Ship release". A
    // percentage such as "[40%]" does not match and stays.
    static const QRegularExpression cookie(QStringLiteral("\\s*\\[\\d+/\\d+\\]"));
    QString result = title;
    return result.remove(cookie);
}

std::optional<QList<TaskClarifyForm::Project>> TaskClarifyForm::parseProjects(const QJsonValue &data)
{
    if (!data.isArray())
        return std::nullopt;
    QList<Project> projects;
    for (const QJsonValue &entry : data.toArray()) {
        const QJsonObject o = entry.toObject();
        const QJsonValue id = o.value(QStringLiteral("task_id"));
        if (!id.isString())
            continue;
        Project p;
        p.id = id.toString();
        p.title = withoutCookies(o.value(QStringLiteral("title")).toString());
        // A missing area reads as empty, so such a project is listed only while no area is chosen.
        p.areaId = o.value(QStringLiteral("area_id")).toString();
        projects << p;
    }
    return projects;
}

QList<TaskClarifyForm::Project> TaskClarifyForm::filteredProjects(const QList<Project> &projects, const QString &areaId)
{
    if (areaId.isEmpty())
        return projects;
    QList<Project> result;
    for (const Project &p : projects)
        if (p.areaId == areaId)
            result << p;
    return result;
}

QString TaskClarifyForm::projectAfterAreaChange(const QList<Project> &projects, const QString &projectId,
                                                const QString &areaId)
{
    if (projectId.isEmpty())
        return {};
    for (const Project &p : filteredProjects(projects, areaId))
        if (p.id == projectId)
            return projectId;
    return {};
}

QJsonObject TaskClarifyForm::params(const Choice &choice)
{
    QJsonObject params{
        {QStringLiteral("task_id"), choice.taskId},
        {QStringLiteral("state"), choice.state},
        {QStringLiteral("area_id"), choice.areaId},
    };
    // Optional keys are left out altogether rather than sent empty.
    if (!choice.projectId.isEmpty())
        params.insert(QStringLiteral("project_id"), choice.projectId);
    if (choice.scheduled)
        params.insert(QStringLiteral("scheduled"), choice.scheduled->toString(Qt::ISODate));
    if (choice.deadline)
        params.insert(QStringLiteral("deadline"), choice.deadline->toString(Qt::ISODate));
    return params;
}
