#pragma once

#include "clarify/UniversalProjectOption.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The fixed choices and small rules of the task editor's form, apart from
// its widgets so they can be checked as tables.
class TaskEditorChoices
{
public:
    struct Effort {
        QString label; // shown as is
        QString value; // the org Effort text
    };
    struct Duration {
        QString label;
        int minutes; // 0: all day
    };

    // The states offered as chips, in order.
    static QStringList states();
    static QList<Effort> efforts();
    static QList<Duration> durations();

    // Colour and symbol of a state keyword (exact, case-sensitive), as the
    // task editor's and the project board's state menus show them: the
    // kit's state symbol (GTDStateStyle::stateSymbol) with PROJECT a plain
    // circle; any other keyword is the theme's text colour (an invalid
    // colour here) with a plain circle.
    static QColor stateColor(const QString &state);
    static QString stateIcon(const QString &state);

    // The effort menu's text: "None", a choice's label, or the text itself.
    static QString effortDisplayLabel(const std::optional<QString> &effort);

    // The NEXT warning: a task made NEXT in the editor needs a defer or a
    // due date. A task that was NEXT when loaded (`loadedState`) is not held
    // to it, so one made elsewhere without dates can still be edited.
    static bool showsNextWarning(const QString &state, bool hasScheduled, bool hasDeadline,
                                 const QString &loadedState = QString());
    // Save is possible with a title (as typed, not trimmed) and without the
    // NEXT warning.
    static bool canSave(const QString &title, const QString &state, bool hasScheduled, bool hasDeadline,
                        const QString &loadedState = QString());

    // The projects of one area, in list order.
    static QList<UniversalProjectOption> projectsInArea(const QList<UniversalProjectOption> &projects,
                                                        const QString &areaId);
    // The project kept when the area changes: the chosen one when it
    // belongs to the new area, else none.
    static QString projectAfterAreaChange(const QList<UniversalProjectOption> &projects, const QString &projectId,
                                          const QString &newAreaId);

    // A typed tag as stored: trimmed, lower case, "@" kept as org keeps it;
    // empty when nothing (or only "@") is left.
    static QString normalizedTag(const QString &typed);
};
