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

    // The outline those get on this palette: on a dark window, a
    // colour between the window and its text; on a light one, none (Fusion's
    // own outline reads well there).
    static std::optional<QColor> indicatorOutline(const QPalette &palette);

    // Gives the running application the theme: this style (once) and the
    // theme's palette, so every window, including dialogs, menus and tool
    // tips that no themed view wraps, draws in the theme's colours. Does
    // nothing without a QApplication.
    static void applyToApplication(const Theme &theme);
};
