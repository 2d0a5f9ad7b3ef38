#pragma once

#include <QColor>
#include <QString>

class QWidget;

// Fills a badge widget: a row of a symbol and an optional text, in one
// colour on that colour at low opacity, with rounded corners.
class CaptureBadgeRow
{
public:
    static void fill(QWidget *badge, const QString &symbol, const QColor &color, const QString &text, qreal fontPixels,
                     int horizontalPadding, int verticalPadding, int gap, bool mediumWeight);
};
