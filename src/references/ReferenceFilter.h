#pragma once

#include "data/GTDAreaModel.h"
#include "data/GTDProjectModel.h"
#include "data/GTDReferenceModel.h"

#include <QList>
#include <QString>

#include <optional>

// The References screen's list logic: which references it shows and in
// which section, and the names its rows show for their links.
struct ReferenceFilter {
    std::optional<QString> projectId; // the screen is embedded for a project
    std::optional<QString> areaId;    // ... or for an area
    std::optional<GTDReferenceType> type;
    QString searchText; // not trimmed: spaces are a search too

    // The references that pass every filter, newest first (stable).
    QList<GTDReferenceModel> apply(const QList<GTDReferenceModel> &references) const;
    bool matchesSearch(const GTDReferenceModel &reference) const;

    static QList<GTDReferenceModel> withStatus(const QList<GTDReferenceModel> &references, GTDReferenceStatus status);

    // The configured area's name, the raw id when it is not configured,
    // nothing without a link (or for the id "..").
    static std::optional<QString> areaName(const GTDReferenceModel &reference, const QList<GTDAreaModel> &areas);
    // The open project's title, "Project..." when it is not among them,
    // nothing without a link (or for the id "..").
    static std::optional<QString> projectName(const GTDReferenceModel &reference,
                                              const QList<GTDProjectModel> &projects);
    // Projects the context menu and the rows use: all but done and cancelled.
    static QList<GTDProjectModel> openProjects(const QList<GTDProjectModel> &projects);
};
