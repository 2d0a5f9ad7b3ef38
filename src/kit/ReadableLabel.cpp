#include "kit/ReadableLabel.h"

#include "kit/Contrast.h"
#include "kit/ThemeManager.h"

#include <QEvent>
#include <QGroupBox>
#include <QList>

ReadableLabel::ReadableLabel(const QString &text, const QColor &color, QWidget *parent)
    : ReadableLabel(text, ColorSource([color](const QWidget *) { return color; }), parent)
{
}

ReadableLabel::ReadableLabel(const QString &text, ColorSource color, QWidget *parent)
    : QLabel(text, parent)
    , m_color(std::move(color))
    , m_minimum(Contrast::bodyText)
{
    applyColor();
    // A theme change reaches a label under a box with a fixed fill (a style
    // sheet's) without a palette change of its own: the colour is made
    // again once the new palettes are in place.
    connect(&ThemeManager::shared(), &ThemeManager::currentThemeChanged, this,
            [this] { QMetaObject::invokeMethod(this, [this] { applyColor(); }, Qt::QueuedConnection); });
}

void ReadableLabel::setColor(const QColor &color)
{
    m_color = [color](const QWidget *) { return color; };
    applyColor();
}

void ReadableLabel::setMinimumContrast(double minimum)
{
    m_minimum = minimum;
    applyColor();
}

void ReadableLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        applyColor();
}

void ReadableLabel::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    applyColor();
}

QColor ReadableLabel::surfaceUnder(const QWidget *widget)
{
    // A translucent fill of a parent (a tinted box) lies over the colour
    // further up.
    QList<QColor> tints;
    QColor surface = widget->palette().color(QPalette::Window);
    bool opaque = false;
    for (const QWidget *w = widget->parentWidget(); w; w = w->parentWidget()) {
        // A framed group box lays a faint dark tint of its own over the
        // window (the style's frame picture), wherever it is above.
        if (const auto *group = qobject_cast<const QGroupBox *>(w); group && !group->isFlat())
            tints.append(QColor(0, 0, 0, 4));
        if (!opaque) {
            const QColor fill = w->palette().color(QPalette::Window);
            if (fill.alpha() == 255) {
                surface = fill;
                opaque = true;
            } else {
                tints.append(fill);
            }
        }
        if (opaque && (w->autoFillBackground() || w->isWindow()))
            break;
    }
    for (auto it = tints.crbegin(); it != tints.crend(); ++it)
        surface = Contrast::over(*it, surface);
    return surface;
}

void ReadableLabel::applyColor()
{
    if (m_applying)
        return;
    m_applying = true;
    // The surface is the window colour the parents pass down (the theme's
    // background), not this label's own palette, which this sets.
    const QColor surface = surfaceUnder(this);
    const QColor ink = Contrast::readable(m_color(this), surface, m_minimum);
    QPalette p = palette();
    if (p.color(QPalette::WindowText) != ink) {
        p.setColor(QPalette::WindowText, ink);
        setPalette(p);
    }
    m_applying = false;
}

#include "moc_ReadableLabel.cpp"
