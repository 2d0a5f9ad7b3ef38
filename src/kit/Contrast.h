#pragma once

#include <QColor>

// How well text reads on a colour, by the WCAG 2 measure: the relative
// luminance of each colour and the ratio (L1 + 0.05) / (L2 + 0.05), from
// 1:1 to 21:1. Body text wants 4.5:1, large or bold text 3:1.
//
// Every badge, capsule and filled button that writes text on a coloured fill
// takes its text colour from textOn(), and coloured text on the window's
// surfaces goes through readable(), so a palette colour that is too light
// (yellow, orange, a light green) still gives readable text in both themes.
class Contrast
{
public:
    static constexpr double bodyText = 4.5;
    static constexpr double largeText = 3.0;
    // How far past a minimum the colours worked out here aim: the glyphs of
    // small text show lighter than their pen, as their stems fall between
    // pixels, and must still reach the minimum as drawn.
    static constexpr double glyphMargin = 1.12;
    // The minimum for caption-size text and for a short word on a tinted
    // chip: their thinner glyphs lose more to the pixels than body text
    // does (a red line or a grey "None" worked out at body text measured
    // under 4.5:1 as drawn), so the colours worked out for them aim past
    // body text by the margin once more.
    static constexpr double smallText = bodyText * glyphMargin;

    // The relative luminance of the colour's RGB (its alpha is ignored).
    static double luminance(const QColor &color);
    // The contrast of `foreground` drawn on `background`; a translucent
    // foreground is first laid over the background, a translucent background
    // over `base`.
    static double ratio(const QColor &foreground, const QColor &background, const QColor &base = Qt::white);
    // `top` laid over `bottom` by its alpha.
    static QColor over(const QColor &top, const QColor &bottom);
    // The text colour for a label on a `fill`: a near-black when the fill is
    // light, white when it is dark, whichever reads better; pure black on a
    // mid-tone fill where neither reaches body text.
    static QColor textOn(const QColor &fill);
    // `color` as text on `background`: itself when it already reaches
    // `minimum`, else darkened (on a light background) or lightened (on a dark
    // one) just until it does, keeping its hue.
    static QColor readable(const QColor &color, const QColor &background, double minimum = bodyText);

    static QColor darkText();
    static QColor lightText();
};
