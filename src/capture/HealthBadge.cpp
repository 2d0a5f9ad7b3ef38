/*
 * Turns a project's health into a ready-made badge through four static lookups keyed on the same
 * enum: text, symbol, colour and help. The constructor queries them once and hands the results to
 * CaptureBadgeRow::fill. The badge keeps no copy of the health, so a changed verdict needs a new
 * badge.
 */
#include "capture/HealthBadge.h"

#include "base/L.h"
#include "capture/CaptureBadgeRow.h"
#include "kit/NamedColor.h"

HealthBadge::HealthBadge(ProjectHealth health, bool showLabel, BadgeSize size, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("HealthBadge"));
    const bool compact = size == BadgeSize::compact;
    setToolTip(helpText(health));
    // The accessible name is set whether or not the label is drawn, so a symbol-only badge still
    // has a name for assistive tools.
    setAccessibleName(label(health));
    // Without showLabel an empty string goes in as the text. Compact passes 10, 4 and 2 where
    // normal passes 11, 6 and 3; the closing 3 and false are the same for both.
    CaptureBadgeRow::fill(this, symbol(health), color(health), showLabel ? label(health) : QString(), compact ? 10 : 11,
                          compact ? 4 : 6, compact ? 2 : 3, 3, false);
}

QString HealthBadge::label(ProjectHealth health)
{
    switch (health) {
    case ProjectHealth::healthy: return L::text(QStringLiteral("projects.health.healthy"));
    case ProjectHealth::stale: return L::text(QStringLiteral("projects.health.stale"));
    case ProjectHealth::stuck: return L::text(QStringLiteral("projects.health.stuck"));
    case ProjectHealth::blocked: return L::text(QStringLiteral("projects.health.blocked"));
    case ProjectHealth::empty: return L::text(QStringLiteral("projects.health.empty"));
    }
    // Reached only by a value without a case above; a new enumerator needs a case in all four
    // lookups, or it gets no text here.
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
    // The fallback repeats the symbol of empty, as color() repeats its colour.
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
    case ProjectHealth::healthy: return L::text(QStringLiteral("projects.health.healthyHelp"));
    case ProjectHealth::stale: return L::text(QStringLiteral("projects.health.staleHelp"));
    case ProjectHealth::stuck: return L::text(QStringLiteral("projects.health.stuckHelp"));
    case ProjectHealth::blocked: return L::text(QStringLiteral("projects.health.blockedHelp"));
    case ProjectHealth::empty: return L::text(QStringLiteral("projects.health.emptyHelp"));
    }
    return QString();
}

#include "moc_HealthBadge.cpp"
