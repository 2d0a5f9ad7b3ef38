/*
 * Holds the lists the task editor offers and the rules that decide what its form shows, allows and
 * keeps. The functions share no state: each works from its arguments and the fixed lists alone.
 * The rule for saving builds on the NEXT warning, so the two cannot disagree about a task without
 * dates.
 */
#include "clarify/TaskEditorChoices.h"

#include "base/L.h"
#include "kit/GTDStateStyle.h"
#include "kit/NamedColor.h"

QStringList TaskEditorChoices::states()
{
    return {QStringLiteral("NEXT"), QStringLiteral("TODO"), QStringLiteral("WAITING"), QStringLiteral("SOMEDAY"),
            QStringLiteral("DONE")};
}

QList<TaskEditorChoices::Effort> TaskEditorChoices::efforts()
{
    return {{QStringLiteral("15m"), QStringLiteral("0:15")}, {QStringLiteral("30m"), QStringLiteral("0:30")},
            {QStringLiteral("1h"), QStringLiteral("1:00")},  {QStringLiteral("2h"), QStringLiteral("2:00")},
            {QStringLiteral("4h"), QStringLiteral("4:00")},  {QStringLiteral("6h"), QStringLiteral("6:00")},
            {QStringLiteral("8h"), QStringLiteral("8:00")}};
}

QList<TaskEditorChoices::Duration> TaskEditorChoices::durations()
{
    // The 0 of the last entry is a marker, not a length: TaskEditorSave::calendarEventParams tests
    // for it and then writes an all-day event.
    return {{L::Capture::duration30m(), 30}, {L::Capture::duration1h(), 60}, {L::Capture::duration2h(), 120},
            {L::Home::allDay(), 0}};
}

QColor TaskEditorChoices::stateColor(const QString &state)
{
    if (state == QLatin1String("NEXT") || state == QLatin1String("DONE"))
        return NamedColor::green();
    if (state == QLatin1String("TODO"))
        return NamedColor::blue();
    if (state == QLatin1String("WAITING"))
        return NamedColor::orange();
    if (state == QLatin1String("SOMEDAY"))
        return NamedColor::secondary();
    return QColor(); // the theme's text colour
}

QString TaskEditorChoices::stateIcon(const QString &state)
{
    // A project is not a state the editor or the board offers a task.
    return GTDStateStyle::stateSymbol(state, {{QLatin1StringView("PROJECT"), QLatin1StringView("circle")}});
}

QString TaskEditorChoices::effortDisplayLabel(const std::optional<QString> &effort)
{
    if (!effort)
        return L::Common::none();
    // The comparison is by exact text: "1:00" finds the label "1h", while "0:45" is none of the
    // choices and falls through to be shown as it stands.
    for (const Effort &choice : efforts()) {
        if (choice.value == *effort)
            return choice.label;
    }
    return *effort;
}

bool TaskEditorChoices::showsNextWarning(const QString &state, bool hasScheduled, bool hasDeadline,
                                         const QString &loadedState)
{
    return state == QLatin1String("NEXT") && loadedState != QLatin1String("NEXT") && !hasScheduled && !hasDeadline;
}

bool TaskEditorChoices::canSave(const QString &title, const QString &state, bool hasScheduled, bool hasDeadline,
                                const QString &loadedState)
{
    return !title.isEmpty() && !showsNextWarning(state, hasScheduled, hasDeadline, loadedState);
}

QList<UniversalProjectOption> TaskEditorChoices::projectsInArea(const QList<UniversalProjectOption> &projects,
                                                                const QString &areaId)
{
    QList<UniversalProjectOption> result;
    for (const UniversalProjectOption &p : projects) {
        if (p.areaId == areaId)
            result.append(p);
    }
    return result;
}

QString TaskEditorChoices::projectAfterAreaChange(const QList<UniversalProjectOption> &projects,
                                                  const QString &projectId, const QString &newAreaId)
{
    // With no project chosen there is nothing to drop, whatever the new area is.
    if (projectId.isEmpty())
        return projectId;
    for (const UniversalProjectOption &p : projects) {
        if (p.id == projectId)
            return p.areaId == newAreaId ? projectId : QString();
    }
    // A project that is not in the list cannot be shown to belong to the new area, so it is
    // dropped like one from another area.
    return QString();
}

QString TaskEditorChoices::normalizedTag(const QString &typed)
{
    // "@", "#" and "%" belong to org tags; a text of nothing but "@" is no tag.
    const QString tag = typed.trimmed().toLower();
    // "@home" has one "@" in five characters and is kept; "@@" has two in two and becomes empty.
    // Empty text passes the same test, 0 equal to 0.
    return tag.count(QLatin1Char('@')) == tag.size() ? QString() : tag;
}
