#include "capture/HealthBadge.h"

#include "capture/CaptureBadgeRow.h"
#include "kit/NamedColor.h"

HealthBadge::HealthBadge(ProjectHealth health, bool showLabel, BadgeSize size, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HealthBadge"));
    const bool compact = size == BadgeSize::compact;
    setToolTip(helpText(health));
    setAccessibleName(label(health));
    CaptureBadgeRow::fill(this, symbol(health), color(health), showLabel ? label(health) : QString(), compact ? 10 : 11,
                          compact ? 4 : 6, compact ? 2 : 3, 3, false);
}

QString HealthBadge::label(ProjectHealth health)
{
    switch (health) {
    case ProjectHealth::healthy: return QStringLiteral("Healthy");
    case ProjectHealth::stale: return QStringLiteral("Stale");
    case ProjectHealth::stuck: return QStringLiteral("Stuck");
    case ProjectHealth::blocked: return QStringLiteral("Blocked");
    case ProjectHealth::empty: return QStringLiteral("Empty");
    }
    return QString();
}

QString HealthBadge::symbol(ProjectHealth health)
{
    switch (health) {
    case ProjectHealth::healthy: return QStringLiteral("checkmark.circle.fill");
    case ProjectHealth::stale: return QStringLiteral("clock.badge.exclamationmark");
    case ProjectHealth::stuck: return QStringLiteral("exclamationmark.triangle.fill");
    case ProjectHealth::blocked: return QStringLiteral("hand.raised.fill");
    case ProjectHealth::empty: return QStringLiteral("tray");
    }
    return QStringLiteral("tray");
}

QColor HealthBadge::color(ProjectHealth health)
{
    switch (health) {
    case ProjectHealth::healthy: return NamedColor::green();
    case ProjectHealth::stale: return NamedColor::yellow();
    case ProjectHealth::stuck: return NamedColor::orange();
    case ProjectHealth::blocked: return NamedColor::purple();
    case ProjectHealth::empty: return NamedColor::secondary();
    }
    return NamedColor::secondary();
}

QString HealthBadge::helpText(ProjectHealth health)
{
    switch (health) {
    case ProjectHealth::healthy: return QStringLiteral("Has NEXT action, recent activity");
    case ProjectHealth::stale: return QStringLiteral("Has NEXT but no recent activity");
    case ProjectHealth::stuck: return QStringLiteral("Has tasks but no NEXT action");
    case ProjectHealth::blocked: return QStringLiteral("All tasks are WAITING");
    case ProjectHealth::empty: return QStringLiteral("No tasks in project");
    }
    return QString();
}

#include "moc_HealthBadge.cpp"
