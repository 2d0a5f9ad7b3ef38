#pragma once

#include <QHash>
#include <QIcon>
#include <QIconEngine>

#include <memory>

class QSvgRenderer;

// The engine of a symbol glyph (a one-colour template image): it draws the
// source icon's shape in the text colour of the application's palette for
// the mode asked (normal, disabled, selected), read at the time of drawing,
// so the glyphs of every open window follow a theme change at their next
// repaint and read on dark and light windows alike.
class SymbolIconEngine : public QIconEngine
{
public:
    explicit SymbolIconEngine(const QIcon &source);
    // The shape drawn by an SVG already read: every size is drawn from it
    // without reading the file again. The renderer is shared by the icons
    // of one glyph and used on the GUI thread only.
    explicit SymbolIconEngine(std::shared_ptr<QSvgRenderer> shape);

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine *clone() const override;
    bool isNull() override;

    // The colour a glyph is drawn in for a mode, from the application's palette.
    static QColor colorFor(QIcon::Mode mode);

private:
    // The glyph's shape at a size, in its own colours.
    QPixmap shape(const QSize &size, QIcon::State state) const;

    QIcon m_source;
    std::shared_ptr<QSvgRenderer> m_shape;
    // Drawn glyphs by size, mode, state and colour; a few entries per icon.
    QHash<QString, QPixmap> m_drawn;
};
