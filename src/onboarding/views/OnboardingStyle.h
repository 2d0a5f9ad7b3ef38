#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

// The look shared by the onboarding pages and the permissions tab: fonts of a
// point size times the font scale, text in the theme's primary or secondary
// colour (kept current when the theme changes, see restyle), symbols in fixed
// named colours, and the prominent forward button.
class OnboardingStyle
{
public:
    enum class Tone { Primary, Secondary };

    // `size` in pixels, as the designs are drawn, times the font scale.
    static QFont font(double size, QFont::Weight weight = QFont::Normal);
    // A word-wrapped label in the given tone; restyle() keeps its colour.
    static QLabel *label(const QString &text, const QFont &font, Tone tone, QWidget *parent);
    // A symbol drawn at `size` in a fixed colour.
    static QLabel *symbol(const QString &name, const QColor &color, int size, QWidget *parent);
    // Filled with the theme's accent colour, the default of its page.
    static void makeProminent(QPushButton *button);
    // Gives every toned label and prominent button under root the colours of
    // the theme around it; call when the theme (the palette) changes.
    static void restyle(QWidget *root);
    static QColor color(const QWidget *widget, Tone tone);
};
