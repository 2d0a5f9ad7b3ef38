#pragma once

#include <QList>
#include <QString>

#include <optional>

// halvornd's verdict on how a project is going, received as the text of a
// project row's "health".
enum class ProjectHealth { healthy, stale, stuck, blocked, empty };

QString projectHealthRawValue(ProjectHealth health);
// Exactly one of the five raw values (case-sensitive, whole text); none for
// any other text.
std::optional<ProjectHealth> projectHealthFromRawValue(const QString &rawValue);
QList<ProjectHealth> projectHealthAllCases();
