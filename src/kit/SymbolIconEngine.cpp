/*
 * Tints a glyph by keeping the transparency of its shape and replacing its colours with one
 * palette colour. An engine holds either a QIcon or a shared SVG renderer, and the renderer wins
 * wherever the two could answer. paint() turns the target rect into device pixels and asks
 * pixmap(), which settles the colour first, looks in the engine's own cache, and has shape()
 * rasterise the glyph only on a miss.
 */
#include "kit/SymbolIconEngine.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>

SymbolIconEngine::SymbolIconEngine(const QIcon &source)
    : m_source(source)
{
}

SymbolIconEngine::SymbolIconEngine(std::shared_ptr<QSvgRenderer> shape)
    : m_shape(std::move(shape))
{
}

QColor SymbolIconEngine::colorFor(QIcon::Mode mode)
{
    const QPalette palette = QGuiApplication::palette();
    switch (mode) {
    case QIcon::Disabled: return palette.color(QPalette::Disabled, QPalette::WindowText);
    case QIcon::Selected: return palette.color(QPalette::Active, QPalette::HighlightedText);
    case QIcon::Normal:
    case QIcon::Active: break;
    }
    return palette.color(QPalette::Active, QPalette::WindowText);
}

QPixmap SymbolIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    if (size.isEmpty() || isNull())
        return QPixmap();
    const QColor color = colorFor(mode);
    // The colour is part of the key, so a palette change misses the old entries instead of
    // returning them. A 16x16 normal, off glyph in opaque black gets "16x16/0/1/4278190080".
    const QString cacheKey = QStringLiteral("%1x%2/%3/%4/%5")
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(int(mode))
                                 .arg(int(state))
                                 .arg(color.rgba());
    if (const auto found = m_drawn.constFind(cacheKey); found != m_drawn.constEnd())
        return *found;
    QPixmap drawn = shape(size, state);
    if (drawn.isNull())
        return drawn;
    drawn.setDevicePixelRatio(1.0);
    {
        QPainter painter(&drawn);
        // SourceIn multiplies the fill by the alpha already there: clear pixels stay clear and a
        // half-covered edge pixel gets the colour at half strength.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(drawn.rect(), color);
    }
    // The check runs before the insert, so the cache holds at most 33 pixmaps and is then emptied
    // whole.
    if (m_drawn.size() > 32)
        m_drawn.clear();
    m_drawn.insert(cacheKey, drawn);
    return drawn;
}

QPixmap SymbolIconEngine::shape(const QSize &size, QIcon::State state) const
{
    // The shape comes from the source's normal form, whatever its own colour.
    if (!m_shape)
        return m_source.pixmap(size, 1.0, QIcon::Normal, state);
    // As an SVG icon draws itself: the drawing's own proportions, scaled
    // into the size asked.
    QSize drawnSize = m_shape->defaultSize();
    // A 24x12 drawing asked for at 16x16 becomes 16x8. A null default size is not scaled and ends
    // in the null pixmap below.
    if (!drawnSize.isNull())
        drawnSize.scale(size, Qt::KeepAspectRatio);
    if (drawnSize.isEmpty())
        return QPixmap();
    QImage image(drawnSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        m_shape->render(&painter);
    }
    return QPixmap::fromImage(std::move(image));
}

void SymbolIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
    QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
    if (drawn.isNull())
        return;
    // For a 16x16 rect at ratio 2 the pixmap was asked for at 32x32. Setting the ratio brings it
    // back to 16x16 logical units, which the centring below works in.
    drawn.setDevicePixelRatio(ratio);
    const QSize shown = drawn.deviceIndependentSize().toSize();
    const QPoint topLeft(rect.x() + (rect.width() - shown.width()) / 2, rect.y() + (rect.height() - shown.height()) / 2);
    painter->drawPixmap(topLeft, drawn);
}

QSize SymbolIconEngine::actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    if (!m_shape)
        return m_source.actualSize(size, mode, state);
    const QSize own = m_shape->defaultSize();
    return own.isNull() ? size : own.scaled(size, Qt::KeepAspectRatio);
}

QList<QSize> SymbolIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state)
{
    // A drawing has every size.
    return m_shape ? QList<QSize>() : m_source.availableSizes(mode, state);
}

QString SymbolIconEngine::key() const
{
    return QStringLiteral("SymbolIconEngine");
}

QIconEngine *SymbolIconEngine::clone() const
{
    // The copy shares the renderer but starts with an empty cache.
    return m_shape ? new SymbolIconEngine(m_shape) : new SymbolIconEngine(m_source);
}

bool SymbolIconEngine::isNull()
{
    return m_shape ? !m_shape->isValid() : m_source.isNull();
}
