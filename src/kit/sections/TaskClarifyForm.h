#pragma once

#include <QDate>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <optional>

// What the clarify sheet offers and sends, without widgets: the four action
// states, the areas and projects read from halvornd's replies, the projects
// of the chosen area and the "clarify" request's parameters.
class TaskClarifyForm
{
public:
    struct Area
    {
        QString id;
        QString name;
        QString icon;
        qint64 sortOrder = 999;
        bool operator==(const Area &) const = default;
    };
    struct Project
    {
        QString id;
        QString title;
        QString areaId;
        bool operator==(const Project &) const = default;
    };
    struct Choice
    {
        QString taskId;
        QString state;
        QString areaId;
        QString projectId;
        std::optional<QDate> scheduled;
        std::optional<QDate> deadline;
    };

    // "NEXT", "TODO", "WAITING", "SOMEDAY".
    static QStringList states();
    // The state preselected for a task: its own, or "TODO" when it has none.
    static QString initialState(const QString &currentState);
    static QString stateLabel(const QString &state);

    // The areas of a "config"/"areas" reply, by sort order (999 when absent),
    // ties in reply order; objects without a text "id" are skipped. Nothing
    // when the data is not a list.
    static std::optional<QList<Area>> parseAreas(const QJsonValue &data);
    // The projects of a "gtd"/"projects" reply, keyed by "task_id", progress
    // cookies ("[2/5]") removed from the titles. Nothing when not a list.
    static std::optional<QList<Project>> parseProjects(const QJsonValue &data);
    static QString withoutCookies(const QString &title);

    // Every project while no area is chosen, else the area's own.
    static QList<Project> filteredProjects(const QList<Project> &projects, const QString &areaId);
    // The project still chosen after the area changes: kept only when it
    // belongs to the new area (or no area is chosen).
    static QString projectAfterAreaChange(const QList<Project> &projects, const QString &projectId,
                                          const QString &areaId);

    // "task_id", "state", "area_id"; "project_id" when chosen; "scheduled"
    // and "deadline" as ISO dates when switched on.
    static QJsonObject params(const Choice &choice);
};
