#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

class QLabel;
class QWidget;

// The universal window's look: colours from the theme around a widget (so
// both themes read well), fonts of a base pixel size times the global font
// scale, and symbol glyphs tinted and cached.
class UniversalStyle
{
public:
    static QColor primary(const QWidget *widget);
    static QColor secondary(const QWidget *widget);
    static QColor accent(const QWidget *widget);
    // The window's plain background and the slightly raised one of bars.
    static QColor windowBackground(const QWidget *widget);
    static QColor controlBackground(const QWidget *widget);
    static QColor divider(const QWidget *widget);
    static QColor withAlpha(QColor color, double opacity);

    static QFont font(double size, QFont::Weight weight = QFont::Normal);
    static QFont monospaced(double size);
    static QPixmap symbol(const QString &name, const QColor &color, int size, const QWidget *widget);
    static void setLabelColor(QLabel *label, const QColor &color);
    // A widget that fills its background with `color`.
    static void fill(QWidget *widget, const QColor &color);
};
