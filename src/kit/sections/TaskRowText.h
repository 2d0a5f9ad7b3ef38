#pragma once

#include "data/sections/GTDTask.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The texts and marks of one task line of the sections panel.
class TaskRowText
{
public:
    // Titles longer than 40 user-perceived characters show their first 37
    // and "...".
    static QString shownTitle(const QString &title);
    // Not reviewed, or last reviewed more than seven calendar days before `now`.
    static bool needsReview(const GTDTask &task, const QDateTime &now);
    // The age of the last update: "today", "1d ago", "5d ago", "2w ago",
    // "3mo ago"; nothing without an update time.
    static std::optional<QString> lastUpdated(const GTDTask &task, const QDateTime &now);
    // The deadline as "MMM d" in the current locale.
    static QString deadlineText(const QDateTime &deadline);
};
