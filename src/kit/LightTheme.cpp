/*
 * Supplies the light palette as fixed colours, one per role, computed anew on each call with no
 * state kept. Several roles share a value on purpose of the palette alone, not through a common
 * constant, so changing one leaves the others as they are.
 */
#include "kit/LightTheme.h"

#include "base/L.h"
#include "kit/Color.h"

namespace {

// The colour is taken by value, so the caller's own keeps its alpha. Opacity runs from 0 (clear)
// to 1 (solid).
QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(opacity);
    return color;
}

} // namespace

QString LightTheme::name() const
{
    return L::text(QStringLiteral("theme.light"));
}

// A fixed literal, unlike name(), which goes through the text lookup.
QString LightTheme::id() const
{
    return QStringLiteral("light");
}

QColor LightTheme::background() const
{
    return QColor(Qt::white);
}

// Also the fill ListRowPaint puts under a hovered row, so a change here alters the surface that
// row texts are adjusted to.
QColor LightTheme::backgroundSecondary() const
{
    return Color::fromHex(QStringLiteral("#f5f5f7"));
}

QColor LightTheme::backgroundTertiary() const
{
    return Color::fromHex(QStringLiteral("#e8e8ed"));
}

QColor LightTheme::text() const
{
    return Color::fromHex(QStringLiteral("#1d1d1f"));
}

QColor LightTheme::textSecondary() const
{
    // Small text drawn in it still reads at 4.5:1 on the tinted cards and
    // the selected row's fill, where its glyphs show lighter than the pen.
    return Color::fromHex(QStringLiteral("#5e5e62"));
}

QColor LightTheme::textTertiary() const
{
    // 4.5:1 as drawn, small, on both backgrounds.
    return Color::fromHex(QStringLiteral("#636366"));
}

QColor LightTheme::accent() const
{
    // Links and selected rows' white text need 4.5:1.
    return Color::fromHex(QStringLiteral("#006edb"));
}

QColor LightTheme::divider() const
{
    return Color::fromHex(QStringLiteral("#d1d1d6"));
}

QColor LightTheme::gtdNext() const
{
    return Color::fromHex(QStringLiteral("#28a745"));
}

// Brighter than accent(): against white it reaches about 4.0:1 where accent() reaches about 4.9:1,
// so the two blues are not interchangeable for small text.
QColor LightTheme::gtdTodo() const
{
    return Color::fromHex(QStringLiteral("#007aff"));
}

QColor LightTheme::gtdWaiting() const
{
    return Color::fromHex(QStringLiteral("#ff9500"));
}

QColor LightTheme::gtdSomeday() const
{
    return Color::fromHex(QStringLiteral("#af52de"));
}

QColor LightTheme::gtdDone() const
{
    // The green of gtdNext() at 60 percent, so what shows depends on the surface below: on white
    // it comes out near (126, 202, 143), since 0.6 * 40 + 0.4 * 255 = 126 for red.
    return withOpacity(Color::fromHex(QStringLiteral("#28a745")), 0.6);
}

QColor LightTheme::gtdCancelled() const
{
    return Color::fromHex(QStringLiteral("#8e8e93"));
}

QColor LightTheme::gtdProject() const
{
    return Color::fromHex(QStringLiteral("#ff2d55"));
}

QColor LightTheme::statusOverdue() const
{
    return Color::fromHex(QStringLiteral("#ff3b30"));
}

QColor LightTheme::statusDueToday() const
{
    return Color::fromHex(QStringLiteral("#ff9500"));
}

QColor LightTheme::statusDueSoon() const
{
    return Color::fromHex(QStringLiteral("#ffcc00"));
}

QColor LightTheme::statusFocus() const
{
    return Color::fromHex(QStringLiteral("#ff9500"));
}

QColor LightTheme::statusSuccess() const
{
    return Color::fromHex(QStringLiteral("#34c759"));
}

QColor LightTheme::statusError() const
{
    return Color::fromHex(QStringLiteral("#ff3b30"));
}

QColor LightTheme::statusWarning() const
{
    return Color::fromHex(QStringLiteral("#ff9500"));
}

Theme::ColorScheme LightTheme::colorScheme() const
{
    return ColorScheme::Light;
}

#include "moc_LightTheme.cpp"
