/*
 * Supplies a fixed dark palette in which each override returns a constant and keeps no state, so
 * reads can come in any order. Several roles share a hex value, but each spells it out itself, so
 * changing one leaves the others as they were.
 */
#include "kit/TokyoNightTheme.h"

#include "kit/Color.h"

namespace {

// The colour comes in by value, so the caller's own is untouched; opacity runs from 0 to 1.
QColor withAlphaF(QColor color, qreal opacity)
{
    color.setAlphaF(opacity);
    return color;
}

} // namespace

QString TokyoNightTheme::name() const
{
    return QStringLiteral("Tokyo Night");
}

QString TokyoNightTheme::id() const
{
    // The settings page finds the theme by this text, so it must differ from the ids of other
    // themes.
    return QStringLiteral("tokyo-night");
}

QColor TokyoNightTheme::background() const
{
    return Color::fromHex(QStringLiteral("#1a1b26"));
}

QColor TokyoNightTheme::backgroundSecondary() const
{
    // Darker than background(). ThemedCalendar uses it as its surface on dark themes.
    return Color::fromHex(QStringLiteral("#16161e"));
}

QColor TokyoNightTheme::backgroundTertiary() const
{
    // The same value as divider(), so a divider drawn on this surface would not show.
    return Color::fromHex(QStringLiteral("#292e42"));
}

QColor TokyoNightTheme::text() const
{
    return Color::fromHex(QStringLiteral("#c0caf5"));
}

QColor TokyoNightTheme::textSecondary() const
{
    return Color::fromHex(QStringLiteral("#a9b1d6"));
}

QColor TokyoNightTheme::textTertiary() const
{
    // Light enough for 4.5:1 on both backgrounds.
    return Color::fromHex(QStringLiteral("#7a82ad"));
}

QColor TokyoNightTheme::accent() const
{
    return Color::fromHex(QStringLiteral("#7aa2f7"));
}

QColor TokyoNightTheme::divider() const
{
    return Color::fromHex(QStringLiteral("#292e42"));
}

QColor TokyoNightTheme::gtdNext() const
{
    return Color::fromHex(QStringLiteral("#9ece6a"));
}

QColor TokyoNightTheme::gtdTodo() const
{
    return Color::fromHex(QStringLiteral("#7aa2f7"));
}

QColor TokyoNightTheme::gtdWaiting() const
{
    return Color::fromHex(QStringLiteral("#ff9e64"));
}

QColor TokyoNightTheme::gtdSomeday() const
{
    return Color::fromHex(QStringLiteral("#bb9af7"));
}

QColor TokyoNightTheme::gtdDone() const
{
    // The green of gtdNext() at 60 percent, so the result depends on what lies beneath: over
    // background() red comes to 158 * 0.6 + 26 * 0.4, about 105.
    return withAlphaF(Color::fromHex(QStringLiteral("#9ece6a")), 0.6);
}

QColor TokyoNightTheme::gtdCancelled() const
{
    return Color::fromHex(QStringLiteral("#565f89"));
}

QColor TokyoNightTheme::gtdProject() const
{
    return Color::fromHex(QStringLiteral("#f7768e"));
}

QColor TokyoNightTheme::statusOverdue() const
{
    return Color::fromHex(QStringLiteral("#f7768e"));
}

QColor TokyoNightTheme::statusDueToday() const
{
    return Color::fromHex(QStringLiteral("#ff9e64"));
}

QColor TokyoNightTheme::statusDueSoon() const
{
    return Color::fromHex(QStringLiteral("#e0af68"));
}

QColor TokyoNightTheme::statusFocus() const
{
    // Equal to statusDueSoon(), so colour alone does not tell the two apart.
    return Color::fromHex(QStringLiteral("#e0af68"));
}

QColor TokyoNightTheme::statusSuccess() const
{
    return Color::fromHex(QStringLiteral("#9ece6a"));
}

QColor TokyoNightTheme::statusError() const
{
    return Color::fromHex(QStringLiteral("#f7768e"));
}

QColor TokyoNightTheme::statusWarning() const
{
    return Color::fromHex(QStringLiteral("#ff9e64"));
}

Theme::ColorScheme TokyoNightTheme::colorScheme() const
{
    // ThemedCalendar chooses its surface by this value.
    return ColorScheme::Dark;
}

#include "moc_TokyoNightTheme.cpp"
