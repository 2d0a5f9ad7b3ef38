#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

#include <optional>

// Glyphs named by their symbol names ("bolt.circle", "star.fill"). A name
// with a fitting freedesktop symbolic icon comes from the icon theme; the
// state glyphs (whose outlined and filled forms must stay a matching pair)
// and anything the theme lacks come from the SVGs bundled with the kit. A
// name that is neither is tried as a freedesktop name itself. The glyphs of
// an icon font that some screens draw as text (one private-use code point,
// U+F0000 and up) map to symbol names through the same table, so no icon
// font needs to be installed.
class SymbolIcon
{
public:
    // The glyph as an icon drawn in the application palette's text colour
    // (its highlighted-text colour when selected, the disabled text colour
    // when disabled); a freedesktop icon that is no symbol keeps its colours.
    static QIcon icon(const QString &symbolName);
    // The symbol name a private-use glyph stands for; none for any other text.
    static std::optional<QString> symbolForGlyph(const QString &glyph);
    // The freedesktop icon name tried first for a symbol; empty when none fits.
    static QString freedesktopName(const QString &symbolName);
    // The glyph drawn in one colour (symbol images are templates), size in
    // device-independent pixels; a null pixmap for an unknown name.
    static QPixmap pixmap(const QString &symbolName, const QColor &color, int size, qreal devicePixelRatio = 1.0);
    // True when the kit bundles a drawing of the glyph.
    static bool isBundled(const QString &symbolName);
};
