#include "clarify/SchedulerStyle.h"

#include "kit/Contrast.h"
#include "kit/FontScaleManager.h"
#include "kit/NamedColor.h"

QColor SchedulerStyle::stateColor(const QString &state)
{
    const QString s = state.toUpper();
    if (s == QLatin1String("NEXT") || s == QLatin1String("DONE"))
        return NamedColor::green();
    if (s == QLatin1String("TODO"))
        return NamedColor::blue();
    if (s == QLatin1String("WAITING"))
        return NamedColor::orange();
    if (s == QLatin1String("SOMEDAY"))
        return NamedColor::secondary();
    if (s == QLatin1String("PROJECT"))
        return NamedColor::purple();
    return QColor(); // the theme's text colour
}

QString SchedulerStyle::stateIcon(const QString &state)
{
    const QString s = state.toUpper();
    if (s == QLatin1String("NEXT"))
        return QStringLiteral("bolt.circle.fill");
    if (s == QLatin1String("WAITING"))
        return QStringLiteral("clock.fill");
    if (s == QLatin1String("SOMEDAY"))
        return QStringLiteral("cloud.fill");
    if (s == QLatin1String("DONE"))
        return QStringLiteral("checkmark.circle.fill");
    if (s == QLatin1String("PROJECT"))
        return QStringLiteral("folder.fill");
    return QStringLiteral("circle");
}

QString SchedulerStyle::colorSpan(const QString &text, const QColor &color, const QColor &background)
{
    return QStringLiteral("<span style=\"color:%1\">%2</span>")
        .arg(Contrast::readable(color, background).name(), text.toHtmlEscaped());
}

int SchedulerStyle::scaled(double points)
{
    return int(points * FontScaleManager::shared().scale() + 0.5);
}
