#pragma once

#include <QFont>

// The desktop forms of the text styles the screens name (headline, body,
// caption...): the application font at fixed pixel sizes and weights, the
// sizes the designs are drawn at. Text styles do not follow the font scale;
// explicit sizes do (FontScaleManager).
class TextStyle
{
public:
    static QFont headline();
    static QFont body();
    static QFont caption();
    static QFont caption2();
    static QFont title2();
    static QFont title3();
    // The application font at `pixels` times the global font scale.
    static QFont scaled(double pixels, QFont::Weight weight = QFont::Normal);
};
