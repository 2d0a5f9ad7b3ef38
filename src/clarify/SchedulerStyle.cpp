/*
 * Upper-cases a state keyword before the case-sensitive lookups of the task editor and the kit,
 * and turns colours and sizes into what the popover's labels take.
 */
#include "clarify/SchedulerStyle.h"

#include "clarify/TaskEditorChoices.h"
#include "kit/Contrast.h"
#include "kit/FontScaleManager.h"
#include "kit/GTDStateStyle.h"
#include "kit/NamedColor.h"

QColor SchedulerStyle::stateColor(const QString &state)
{
    // The task editor's colours in any letter case, and a project's purple.
    const QString s = state.toUpper();
    if (s == QLatin1String("PROJECT"))
        return NamedColor::purple();
    return TaskEditorChoices::stateColor(s);
}

QString SchedulerStyle::stateIcon(const QString &state)
{
    return GTDStateStyle::stateSymbol(state.toUpper());
}

QString SchedulerStyle::colorSpan(const QString &text, const QColor &color, const QColor &background)
{
    return QStringLiteral("<span style=\"color:%1\">%2</span>")
        .arg(Contrast::readable(color, background).name(), text.toHtmlEscaped());
}

int SchedulerStyle::scaled(double points)
{
    // The cast to int cuts off, so 0.5 is added first: 13 points at scale 1.1 give 14.3, then
    // 14.8, then 14.
    return int(points * FontScaleManager::shared().scale() + 0.5);
}
