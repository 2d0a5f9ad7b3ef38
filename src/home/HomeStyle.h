#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

class QPainter;
class QRectF;
class QWidget;

// The look shared by the home page, the main window's navigation and the
// welcome window: text colours from the theme around the widget (so both
// themes read well), the fixed named colours for accents, and fonts of a
// base size times the global font scale.
class HomeStyle
{
public:
    static QColor primary(const QWidget *widget);
    static QColor secondary(const QWidget *widget);
    static QColor accent(const QWidget *widget);
    static QColor withAlpha(QColor color, double opacity);
    // `text` as it reads (4.5:1) on `fill` laid over the theme's background
    // around `widget`: a tinted capsule's or button's label.
    static QColor readableOn(const QColor &text, const QColor &fill, const QWidget *widget);

    // A system font of `size` points times the font scale (unless fixed).
    static QFont font(double size, QFont::Weight weight = QFont::Normal, bool scaled = true);
    static QPixmap symbol(const QString &name, const QColor &color, int size, const QWidget *widget);

    // A capsule with text centred in it; returns its width.
    static int capsuleWidth(const QFont &font, const QString &text, int hPadding);
    static void drawCapsule(QPainter &painter, const QRectF &rect, const QColor &fill, const QColor &textColor,
                            const QFont &font, const QString &text);
};
