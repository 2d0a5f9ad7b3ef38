/*
 * Turns the reply arrays into the two lists of the focus screen. areas() first indexes the
 * configured labels by area id, then walks the project rows, joins each focus project with its
 * tasks by scanning the task rows, and files it under its area's group. focusTasks() is a plain
 * filter over the same task rows. Both pick rows with hasFocusProperty() and convert tasks with
 * FocusTaskData::fromJson(). Nothing is kept between calls but constants.
 */
#include "review/FocusBuilder.h"

#include "platform/ReplyReader.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {
struct FocusAreaLabel
{
    QString name;
    QString icon;
};

const QString kUncategorized = QStringLiteral("uncategorized");
const QString kDefaultAreaIcon = QStringLiteral("📁");
} // namespace

QString FocusBuilder::stripProgressCookies(const QString &title)
{
    // The blanks in front belong to the match, so "Ship [3/7] now" becomes "Ship now" without a
    // double space. An empty cookie "[/]" has no digits and stays.
    static const QRegularExpression cookie(QStringLiteral("\\s*\\[\\d+/\\d+\\]"));
    QString result = title;
    return result.remove(cookie);
}

bool FocusBuilder::hasFocusProperty(const QJsonObject &row)
{
    // Only a JSON string counts: "t" and "T" pass, a boolean true or a missing property does not.
    const QJsonValue focus = ReplyReader::object(row, QStringLiteral("properties")).value(QStringLiteral("FOCUS"));
    return focus.isString() && focus.toString().toLower() == QLatin1String("t");
}

QString FocusBuilder::capitalized(const QString &text)
{
    // Lower-casing first drops capitals inside a word: "GTD" gives "Gtd". A digit also begins a
    // word, so "3d print" gives "3d Print".
    QString result = text.toLower();
    bool wordStart = true;
    for (QChar &c : result) {
        if (c.isLetterOrNumber()) {
            if (wordStart)
                c = c.toUpper();
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    return result;
}

QList<FocusAreaItem> FocusBuilder::areas(const std::optional<QJsonArray> &configAreas,
                                         const std::optional<QJsonArray> &projects,
                                         const std::optional<QJsonArray> &tasks)
{
    using R = ReplyReader;
    QHash<QString, FocusAreaLabel> labels;
    for (const QJsonValue &value : configAreas.value_or(QJsonArray{})) {
        const QJsonObject area = value.toObject();
        const QString id = R::text(area, QStringLiteral("id"));
        // An area without a name shows its id. insert() replaces, so of two entries with the same
        // id the later one counts.
        labels.insert(id, FocusAreaLabel{R::text(area, QStringLiteral("name"), id),
                                         R::text(area, QStringLiteral("icon"), kDefaultAreaIcon)});
    }
    // Without projects there is nothing to group; without tasks the projects still appear, with
    // counts of 0.
    if (!projects)
        return {};
    const QJsonArray taskRows = tasks.value_or(QJsonArray{});

    QList<FocusAreaItem> groups;
    QHash<QString, qsizetype> groupIndex;
    for (const QJsonValue &value : *projects) {
        const QJsonObject row = value.toObject();
        if (!hasFocusProperty(row))
            continue;
        FocusProjectData project;
        project.id = R::text(row, QStringLiteral("task_id"));
        for (const QJsonValue &taskValue : taskRows) {
            const QJsonObject task = taskValue.toObject();
            const QJsonValue projectId = task.value(QStringLiteral("project_id"));
            if (!projectId.isString() || projectId.toString() != project.id)
                continue;
            // PROJECT rows are skipped before counting. Tasks in the states DONE, DONE, NEXT and
            // PROJECT give taskCount 3, doneCount 2 and one entry in tasks.
            const QJsonValue state = task.value(QStringLiteral("state"));
            if (state.isString() && state.toString() == QLatin1String("PROJECT"))
                continue;
            ++project.taskCount;
            if (state.isString() && state.toString() == QLatin1String("DONE"))
                ++project.doneCount;
            FocusTaskData data = FocusTaskData::fromJson(task);
            if (data.state != QLatin1String("DONE"))
                project.tasks.append(std::move(data));
        }
        project.title = stripProgressCookies(R::text(row, QStringLiteral("title")));
        if (const auto areaId = R::optionalText(row, QStringLiteral("area_id")))
            project.areaId = *areaId;
        else
            project.areaId = R::text(row, QStringLiteral("area"));
        project.file = R::text(row, QStringLiteral("file"));
        project.line = R::integer(row, QStringLiteral("line"), 1);

        // Only the group key gets the fallback; project.areaId stays empty.
        const QString key = project.areaId.isEmpty() ? kUncategorized : project.areaId;
        auto found = groupIndex.constFind(key);
        if (found == groupIndex.constEnd()) {
            FocusAreaItem group;
            group.id = key;
            if (labels.contains(key)) {
                group.name = labels.value(key).name;
                group.icon = labels.value(key).icon;
            } else {
                group.name = capitalized(key);
                group.icon = kDefaultAreaIcon;
            }
            // The index is taken before the append: with two groups present the new one gets 2,
            // which is where append() then puts it.
            found = groupIndex.insert(key, groups.size());
            groups.append(group);
        }
        groups[*found].projects.append(std::move(project));
    }
    // Sorting moves the groups, so the positions in groupIndex must not be used after this. Groups
    // of equal name keep the order in which they were first met.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const FocusAreaItem &a, const FocusAreaItem &b) { return a.name < b.name; });
    return groups;
}

QList<FocusTaskData> FocusBuilder::focusTasks(const std::optional<QJsonArray> &tasks)
{
    QList<FocusTaskData> result;
    for (const QJsonValue &value : tasks.value_or(QJsonArray{})) {
        const QJsonObject row = value.toObject();
        const QString state = ReplyReader::text(row, QStringLiteral("state"));
        // A marked task that belongs to a focus project is listed here as well as under its
        // project.
        if (!hasFocusProperty(row) || state == QLatin1String("DONE") || state == QLatin1String("PROJECT"))
            continue;
        result.append(FocusTaskData::fromJson(row));
    }
    return result;
}
