#include "kit/Contrast.h"

#include <algorithm>
#include <cmath>

namespace {

double linear(double channel)
{
    return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QColor opaque(const QColor &color)
{
    QColor c = color;
    c.setAlphaF(1.0);
    return c;
}

} // namespace

double Contrast::luminance(const QColor &color)
{
    const QColor c = color.toRgb();
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

QColor Contrast::over(const QColor &top, const QColor &bottom)
{
    const QColor t = top.toRgb();
    const QColor b = opaque(bottom.toRgb());
    const double a = t.alphaF();
    return QColor::fromRgbF(float(t.redF() * a + b.redF() * (1 - a)), float(t.greenF() * a + b.greenF() * (1 - a)),
                            float(t.blueF() * a + b.blueF() * (1 - a)));
}

double Contrast::ratio(const QColor &foreground, const QColor &background, const QColor &base)
{
    const QColor back = over(background, base);
    const double a = luminance(over(foreground, back));
    const double b = luminance(back);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor Contrast::darkText()
{
    return QColor(0x1d, 0x1d, 0x1f);
}

QColor Contrast::lightText()
{
    return QColor(Qt::white);
}

QColor Contrast::textOn(const QColor &fill)
{
    const QColor f = opaque(fill);
    const double dark = ratio(darkText(), f);
    const double light = ratio(lightText(), f);
    // A mid-tone fill (a bright blue, a red) on which neither reaches body
    // text with the margin small glyphs need (see readable) takes pure
    // black, which reads best on it.
    if (std::max(dark, light) < bodyText * glyphMargin && ratio(QColor(Qt::black), f) > std::max(dark, light))
        return QColor(Qt::black);
    return dark >= light ? darkText() : lightText();
}

QColor Contrast::readable(const QColor &color, const QColor &background, double minimum)
{
    const QColor back = opaque(background);
    QColor c = QColor(over(color, back).rgb());
    if (ratio(c, back) >= minimum)
        return c;
    const bool lightBackground = luminance(back) > 0.18;
    float h, s, l, a;
    c.getHslF(&h, &s, &l, &a);
    // Step the lightness away from the background until the text reads:
    // past the minimum by a margin, as small glyphs show lighter than their
    // pen (their stems fall between pixels) and a translucent fill the
    // painter lays comes out up to a shade off the colour worked out for it.
    // On a mid-tone background the margin may be out of reach: the
    // furthest step then, as long as it reaches the minimum itself.
    const double wanted = minimum * glyphMargin;
    QColor furthest;
    for (int step = 0; step < 100; ++step) {
        l = lightBackground ? std::max(0.0f, l - 0.01f) : std::min(1.0f, l + 0.01f);
        // Measured as it is drawn: in whole 8-bit channels.
        const QColor next = QColor(QColor::fromHslF(h, s, l).rgb());
        if (ratio(next, back) >= wanted)
            return next;
        furthest = next;
    }
    if (furthest.isValid() && ratio(furthest, back) >= minimum)
        return furthest;
    return lightBackground ? darkText() : lightText();
}
