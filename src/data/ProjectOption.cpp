/*
 * Builds the projects to choose from, either from rows of a projects reply or from the PROJECT
 * headings of a task list. Both ways cut the cookies from the title and let the area's name stand
 * in for a missing area id.
 */
#include "data/ProjectOption.h"

#include "data/NewRecordId.h"
#include "platform/ReplyReader.h"

#include <QRegularExpression>

namespace {

const QRegularExpression &cookie()
{
    static const QRegularExpression pattern(QStringLiteral(R"(\s*\[\d+/\d+\])"));
    return pattern;
}

} // namespace

QList<ProjectOption> ProjectOption::ofTasks(const QList<TaskItem> &tasks)
{
    QList<ProjectOption> projects;
    for (const TaskItem &task : tasks) {
        if (task.state != QLatin1String("PROJECT"))
            continue;
        ProjectOption p;
        // Without a task id the record's own id is used; taskId below still shows that there was
        // none.
        p.id = task.taskId.isEmpty() ? task.id : task.taskId;
        p.taskId = task.taskId;
        // A title without a bracket cannot hold a cookie, so the pattern is not run on it.
        p.title = task.title.contains(QLatin1Char('[')) ? QString(task.title).remove(cookie()) : task.title;
        p.area = task.area;
        p.areaId = task.areaId.isEmpty() ? task.area : task.areaId;
        projects.append(p);
    }
    return projects;
}

ProjectOption ProjectOption::fromJson(const QJsonObject &o)
{
    using R = ReplyReader;
    ProjectOption p;
    const auto taskId = R::optionalText(o, QStringLiteral("task_id"));
    p.id = taskId ? *taskId : NewRecordId::make();
    p.taskId = taskId.value_or(QString());
    p.title = R::text(o, QStringLiteral("title")).remove(cookie());
    p.area = R::text(o, QStringLiteral("area"));
    p.areaId = R::optionalText(o, QStringLiteral("area_id")).value_or(p.area);
    return p;
}
