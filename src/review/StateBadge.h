#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

// The state pill that ends a task row: the state's name on its colour at
// 20 % opacity, rounded. Drawn by the row delegates.
class StateBadge
{
public:
    // Yellow NEXT, blue TODO, orange WAITING, secondary SOMEDAY, green DONE;
    // any other keyword (also a lower-case one) secondary.
    static QColor color(const QString &state);
    static QString text(const QString &state);
    // The pill's size for a state.
    static QSize size(const QString &state);
    // Draws the pill with its right edge at `right`, centred on `centreY`;
    // returns its rectangle.
    static QRect paint(QPainter *painter, int right, int centreY, const QString &state);
};
