#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSize>
#include <QString>

class QPainter;

// A glyph followed by a text, centred vertically, in one colour: the shape
// of the deadline, effort and location badges. An empty symbol name draws
// the text alone.
class GlyphTextRow
{
public:
    QString symbolName;
    QFont glyphFont;
    QString text;
    QFont textFont;
    qreal spacing = 4;

    // Fonts for the caption text styles.
    static QFont captionFont(const QFont &base);
    static QFont caption2Font(const QFont &base);

    QSize sizeHint() const;
    void paint(QPainter &painter, const QRectF &rect, const QColor &color) const;

private:
    int glyphPixels() const;
};
