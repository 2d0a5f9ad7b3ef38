#pragma once

#include <QProxyStyle>

#include <optional>

class Theme;

// The application's widget style: Fusion, with the outline of check boxes,
// radio buttons and text fields drawn visibly on dark palettes too. Fusion
// derives that outline from the window colour made darker, which on a dark
// window is nearly the window itself, so an unticked box could not be seen.
class ThemeStyle : public QProxyStyle
{
    Q_OBJECT

public:
    ThemeStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    // Scroll bars: Fusion fills the handle with the button colour over a
    // darker groove, which on the themes' light buttons makes the handle the
    // lighter, nearly invisible part. The handle is drawn in the text colour
    // faded over a plain groove instead, so it stands out in both themes.
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget = nullptr) const override;

    // The focus ring (see FocusRing): a rounded line in the accent colour,
    // made to stand out 3:1 from the window behind it, around the control
    // in the margin these metrics give it.
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    static QColor focusRingColor(const QPalette &palette);

    // The outline those get on this palette: on a dark window, a
    // colour between the window and its text; on a light one, none (Fusion's
    // own outline reads well there).
    static std::optional<QColor> indicatorOutline(const QPalette &palette);

    // Gives the running application the theme: this style (once) and the
    // theme's palette, so every window, including dialogs, menus and tool
    // tips that no themed view wraps, draws in the theme's colours, and
    // the keyboard focus is ringed (FocusRing). Does nothing without a
    // QApplication.
    static void applyToApplication(const Theme &theme);
};
