#pragma once

#include "kit/Contrast.h"
#include "support/TextInkRecorder.h"

#include <QAbstractItemView>
#include <QHash>
#include <QImage>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

// How the texts a window paints read, measured on what it draws: the window
// is drawn twice, once into a picture and once into a recorder that keeps
// each text with the pen it was drawn in. The surface under a text is the
// colour most of the picture's pixels in the text's line show; the text's
// ink is its pen laid over that surface. Whatever draws the text (a label,
// a button, a list's delegate, a card) is measured the same way.

namespace PaintedContrast {

// The colour most pixels in `area` of `image` show.
inline QColor commonest(const QImage &image, const QRect &area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[line[x] | 0xff000000u];
    }
    QRgb best = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return QColor::fromRgb(best);
}

// Whether `area` of `image` shows a text drawn in `ink` on `surface`: some
// pixel has gone at least halfway from the surface towards the ink, on the
// way between them. A thin glyph whose stems fall between pixels shows no
// pixel in full ink and still counts; a text clipped away or covered by
// another widget shows none. Ink that hardly differs from its surface counts
// as shown (it is the faintest text of all).
inline bool shows(const QImage &image, const QRect &area, const QColor &ink, const QColor &surface)
{
    const double dr = ink.red() - surface.red(), dg = ink.green() - surface.green(), db = ink.blue() - surface.blue();
    const double span = dr * dr + dg * dg + db * db;
    if (span < 24 * 24)
        return true;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const double pr = qRed(line[x]) - surface.red(), pg = qGreen(line[x]) - surface.green(),
                         pb = qBlue(line[x]) - surface.blue();
            const double t = (pr * dr + pg * dg + pb * db) / span;
            if (t < 0.5)
                continue;
            const double er = pr - t * dr, eg = pg - t * dg, eb = pb - t * db;
            if (er * er + eg * eg + eb * eb <= 24 * 24)
                return true;
        }
    }
    return false;
}

// The ink `area` of `image` shows at its strongest for a text drawn in
// `ink` on `surface`: of the pixels on the way from the surface to the ink
// (as in `shows`), the one nearest the ink. A small or thin glyph whose
// stems fall between pixels never shows its pen in full: this is what the
// eye gets. The pen itself when no pixel is on the way.
inline QColor renderedInk(const QImage &image, const QRect &area, const QColor &ink, const QColor &surface)
{
    const double dr = ink.red() - surface.red(), dg = ink.green() - surface.green(), db = ink.blue() - surface.blue();
    const double span = dr * dr + dg * dg + db * db;
    if (span < 24 * 24)
        return ink;
    double best = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const double pr = qRed(line[x]) - surface.red(), pg = qGreen(line[x]) - surface.green(),
                         pb = qBlue(line[x]) - surface.blue();
            const double t = (pr * dr + pg * dg + pb * db) / span;
            const double er = pr - t * dr, eg = pg - t * dg, eb = pb - t * db;
            if (t > best && er * er + eg * eg + eb * eb <= 24 * 24)
                best = t;
        }
    }
    if (best < 0)
        return ink;
    best = std::min(best, 1.0);
    return QColor::fromRgbF(float(surface.redF() + best * (ink.redF() - surface.redF())),
                            float(surface.greenF() + best * (ink.greenF() - surface.greenF())),
                            float(surface.blueF() + best * (ink.blueF() - surface.blueF())));
}

// Large text (18 points, or 14 points and bold) wants 3:1, the rest 4.5:1.
inline double wanted(const QFont &font)
{
    const qreal points = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
    const bool large = points >= 18 || (points >= 14 && font.weight() >= QFont::DemiBold);
    return large ? Contrast::largeText : Contrast::bodyText;
}

// Whether `text` is a run of pictographs alone (an hourglass, a siren, a
// party popper drawn from a symbol font).
inline bool pictographsOnly(const QString &text)
{
    bool any = false;
    for (const QChar c : text) {
        if (c.isSpace() || c.isSurrogate() || c.unicode() == 0xfe0f)
            continue;
        if (c.category() != QChar::Symbol_Other)
            return false;
        any = true;
    }
    // A pictograph outside the basic plane comes as a surrogate pair.
    return any || (!text.trimmed().isEmpty() && text.trimmed().at(0).isHighSurrogate()
                   && std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSurrogate() || c.isSpace(); }));
}

// Which texts to measure: all, or only those the lists' item delegates
// paint (rows, cards, captions drawn by hand).
enum class Scope { everything, itemDelegates };

// What a text's ink is taken to be: its pen over the surface, or the ink
// its glyphs show at their strongest in the picture (renderedInk).
enum class Ink { pen, rendered };

// Whether `widget` is the viewport of a list, table or tree.
inline bool isItemViewport(const QWidget *widget)
{
    const auto *view = widget ? qobject_cast<const QAbstractItemView *>(widget->parentWidget()) : nullptr;
    return view && view->viewport() == widget;
}

// The texts `root` paints as it shows now that do not reach body-text
// contrast on the surface under them, each as "'text' #ink on #surface
// (ratio:1) in Class objectName". Texts of disabled controls are left out,
// as they need not read. `measured`, when given, counts the texts looked at;
// `seen`, when given, gets each of them; `inkTaken` says which ink counts;
// `ratios`, when given, gets each text's lowest contrast.
inline QStringList faintTexts(QWidget *root, Scope scope = Scope::everything, int *measured = nullptr,
                              QStringList *seen = nullptr, Ink inkTaken = Ink::pen,
                              QHash<QString, double> *ratios = nullptr)
{
    QImage image(root->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    root->render(&image);
    TextInkRecorder recorder(root->size());
    root->render(&recorder);
    QStringList found;
    if (measured)
        *measured = 0;
    for (const TextInkRecorder::Text &text : recorder.texts()) {
        if (text.widget && !text.widget->isEnabled())
            continue;
        if (scope == Scope::itemDelegates && !isItemViewport(text.widget))
            continue;
        const QRect area = text.rect.toAlignedRect() & image.rect();
        if (area.isEmpty())
            continue;
        const QColor surface = commonest(image, area);
        QColor pen = text.ink;
        pen.setAlphaF(float(pen.alphaF() * text.opacity));
        const QColor penInk = Contrast::over(pen, surface);
        if (!shows(image, area, penInk, surface))
            continue;
        // A run of pictographs alone is a graphic beside its text, drawn
        // from a symbol font in thin lines whatever its colour: it is held
        // to a graphic's 3:1, by its pen.
        const bool graphic = inkTaken == Ink::rendered && pictographsOnly(text.text);
        const QColor ink =
            inkTaken == Ink::rendered && !graphic ? renderedInk(image, area, penInk, surface) : penInk;
        if (measured)
            ++*measured;
        if (seen)
            seen->append(text.text);
        const double ratio = Contrast::ratio(ink, surface);
        if (ratios && (!ratios->contains(text.text) || ratios->value(text.text) > ratio))
            ratios->insert(text.text, ratio);
        const double least = graphic ? Contrast::largeText : wanted(text.font);
        if (ratio + 0.005 < least)
            found.append(QStringLiteral("'%1' %2 on %3 (%4:1) in %5 %6")
                             .arg(text.text.left(40), ink.name(), surface.name())
                             .arg(ratio, 0, 'f', 2)
                             .arg(text.widget ? QString::fromLatin1(text.widget->metaObject()->className()) : QString(),
                                  text.widget ? text.widget->objectName() : QString()));
    }
    found.removeDuplicates();
    return found;
}

} // namespace PaintedContrast
