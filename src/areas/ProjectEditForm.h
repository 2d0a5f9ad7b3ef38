#pragma once

#include "areas/DashboardProject.h"

#include <QJsonArray>
#include <QList>
#include <QString>

#include <optional>

// The values of the project edit sheet, read from halvornd's task list, and
// what saving them sends: only what differs from the values as loaded, one
// GTDOps operation per member, stopping at the first that fails.
struct ProjectEditForm {
    struct AreaChoice {
        QString id;
        QString name;
        QString icon;
    };
    enum class Member { title, area, focus, evergreen, outcome, description };
    struct Result {
        bool ok = false;
        std::optional<Member> failed;
    };

    QString title;
    QString outcome;
    QString description;
    QString areaId;
    bool isFocus = false;
    bool isEvergreen = false;
    // EVERGREEN itself says "t" (not only the older ONGOING).
    bool evergreenStored = false;

    // The project's entry of the task list; nothing when the list lacks it.
    static std::optional<ProjectEditForm> load(const DashboardProject &project, const QJsonArray &tasks);
    // The configured areas that have a text id and a text name, in order.
    static QList<AreaChoice> areaChoices(const QJsonArray &configAreas);

    // The members `edited` changes against `loaded`, in the order they are sent.
    static QList<Member> changes(const ProjectEditForm &loaded, const ProjectEditForm &edited);
    static bool movesArea(const ProjectEditForm &loaded, const ProjectEditForm &edited);
    // The members `edited` changes that another program changed too since
    // `loaded` was read (`onDisk` is the project now), each to another value.
    static QList<Member> conflicts(const ProjectEditForm &loaded, const ProjectEditForm &onDisk,
                                   const ProjectEditForm &edited);
    // Sends the changes through GTDOps; blocks.
    static Result save(const QString &projectId, const ProjectEditForm &loaded, const ProjectEditForm &edited);
};
