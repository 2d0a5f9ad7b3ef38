#pragma once

#include "data/sections/GTDMetrics.h"
#include "data/sections/OrgSectionScanner.h"

#include <QString>

#include <optional>

class HalvornDB;
class IndexLease;

// One load of the sections panel's GTD data, made off the main thread:
// halvornd's task list when it answers (the list every screen shares,
// SharedTaskItems) with the counts of its metrics file, else its index when
// that can be opened,
// otherwise halvornd's metrics file and the store's own scan of the org
// files under the GTD root.
class SectionsLoader
{
public:
    struct Result
    {
        // Nothing leaves what the store shows as it is.
        std::optional<GTDMetrics> metrics;
        std::optional<OrgSectionScanner::Sections> lists;
        // Read from halvornd (its replies or its index): the entries carry
        // halvornd's ids.
        bool fromIndex = false;
        // The root halvornd named, when this load had to ask for it.
        std::optional<QString> answeredRoot;
    };

    struct Request
    {
        HalvornDB *index = nullptr;
        QString metricsPath;
        // The root to scan; while halvornd has not named one, the load asks
        // it (only when the scan needs it) and scans `lastRoot` when it
        // does not answer.
        QString lastRoot;
        bool rootKnown = false;
    };

    // `lease` guards the index reader, which the store owns.
    static Result load(const Request &request, const IndexLease &lease);

private:
    static std::optional<Result> fromHalvornd(const QString &metricsPath);
    static Result fromIndex(HalvornDB &index);
    static std::optional<GTDMetrics> metricsFile(const QString &path);
};
