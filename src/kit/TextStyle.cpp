/*
 * Builds fonts by copying the application font and replacing its size and weight; only scaled()
 * consults FontScaleManager before doing so.
 */
#include "kit/TextStyle.h"

#include "kit/FontScaleManager.h"

#include <QApplication>

namespace {

QFont textStyleFont(double pixels, QFont::Weight weight)
{
    QFont font = QApplication::font();
    // Pixel sizes are whole and must be above zero: 16.25 becomes 16, and 0.3 rounds to 0 and is
    // raised to 1.
    font.setPixelSize(qMax(1, qRound(pixels)));
    font.setWeight(weight);
    return font;
}

} // namespace

QFont TextStyle::headline() { return textStyleFont(13, QFont::DemiBold); }
QFont TextStyle::body() { return textStyleFont(13, QFont::Normal); }
QFont TextStyle::caption() { return textStyleFont(10, QFont::Normal); }
QFont TextStyle::caption2() { return textStyleFont(10, QFont::Normal); }
QFont TextStyle::title2() { return textStyleFont(17, QFont::Normal); }
QFont TextStyle::title3() { return textStyleFont(15, QFont::Normal); }

QFont TextStyle::scaled(double pixels, QFont::Weight weight)
{
    return textStyleFont(FontScaleManager::shared().scaled(pixels), weight);
}
