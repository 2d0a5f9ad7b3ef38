#pragma once

#include "data/ProjectItem.h"

#include <QJsonObject>
#include <QStringList>

// What the edit sheet hands back: the edited copy of the project, and
// whether the notes were touched (a project's description falls back to its
// OUTCOME when it has none, so sending it unedited would copy the outcome
// into DESCRIPTION).
struct ProjectEdit {
    ProjectItem project;
    bool descriptionChanged = false;

    // The gtd "update" parameters that save the edit of `before`: the title,
    // focus, deadline (cleared when removed), scheduled date, OUTCOME and
    // HORIZON when they changed, the notes when edited. Project
    // deadlines go out as UTC date-times, scheduled dates as local days.
    QJsonObject updateParams(const ProjectItem &before) const;

    // The fields this edit changes that another program changed too since
    // `before` was loaded (`onDisk` is the project as halvornd has it now),
    // each to another value than the edit's: "title", "focus", "notes",
    // "deadline", "scheduled", "OUTCOME", "HORIZON", "area".
    QStringList conflicts(const ProjectItem &before, const ProjectItem &onDisk) const;
};
