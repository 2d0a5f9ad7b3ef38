/*
 * Translates between the health enum and its text. One switch holds the texts, and the reverse
 * lookup walks the list of cases comparing each one's text, so a new case needs an entry in both
 * the switch and the list to be readable.
 */
#include "data/ProjectHealth.h"

QString projectHealthRawValue(ProjectHealth health)
{
    switch (health) {
    case ProjectHealth::healthy:
        return QStringLiteral("healthy");
    case ProjectHealth::stale:
        return QStringLiteral("stale");
    case ProjectHealth::stuck:
        return QStringLiteral("stuck");
    case ProjectHealth::blocked:
        return QStringLiteral("blocked");
    case ProjectHealth::empty:
        return QStringLiteral("empty");
    }
    return QString();
}

std::optional<ProjectHealth> projectHealthFromRawValue(const QString &rawValue)
{
    for (ProjectHealth health : projectHealthAllCases()) {
        if (projectHealthRawValue(health) == rawValue)
            return health;
    }
    return std::nullopt;
}

QList<ProjectHealth> projectHealthAllCases()
{
    return {ProjectHealth::healthy, ProjectHealth::stale, ProjectHealth::stuck, ProjectHealth::blocked,
            ProjectHealth::empty};
}
