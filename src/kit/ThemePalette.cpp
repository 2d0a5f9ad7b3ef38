#include "kit/ThemePalette.h"

#include "kit/Contrast.h"
#include "kit/NamedColor.h"
#include "kit/Theme.h"

QPalette ThemePalette::build(const Theme &theme)
{
    const bool dark = theme.colorScheme() == Theme::ColorScheme::Dark;
    const QColor background = theme.background();
    const QColor secondary = theme.backgroundSecondary();
    const QColor tertiary = theme.backgroundTertiary();
    const QColor text = theme.text();
    const QColor accent = theme.accent();
    const QColor divider = theme.divider();

    // Placeholders read (4.5:1) in a field on the window's surfaces and in
    // the filled, borderless fields the forms lay over them (the secondary
    // grey at 15%).
    QColor placeholder = theme.textTertiary();
    QColor field = NamedColor::secondary();
    field.setAlphaF(0.15f);
    for (const QColor &surface : {background, dark ? secondary : background})
        placeholder = Contrast::readable(Contrast::readable(placeholder, surface), Contrast::over(field, surface));

    QPalette p;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        p.setColor(group, QPalette::Window, background);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, dark ? secondary : background);
        p.setColor(group, QPalette::AlternateBase, dark ? tertiary : secondary);
        p.setColor(group, QPalette::ToolTipBase, tertiary);
        p.setColor(group, QPalette::ToolTipText, text);
        p.setColor(group, QPalette::PlaceholderText, placeholder);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::Button, tertiary);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, theme.statusError());
        p.setColor(group, QPalette::Light, dark ? tertiary.lighter(130) : QColor(Qt::white));
        p.setColor(group, QPalette::Midlight, dark ? tertiary.lighter(115) : secondary);
        p.setColor(group, QPalette::Mid, divider);
        p.setColor(group, QPalette::Dark, divider.darker(dark ? 160 : 130));
        p.setColor(group, QPalette::Shadow, dark ? QColor(Qt::black) : divider.darker(200));
        p.setColor(group, QPalette::Highlight, accent);
        p.setColor(group, QPalette::HighlightedText, Contrast::textOn(accent));
        p.setColor(group, QPalette::Link, accent);
        p.setColor(group, QPalette::LinkVisited, theme.gtdSomeday());
    }
    const QColor disabledText = theme.textTertiary();
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Text, disabledText);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, disabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, divider);
    // A window in the background looks as it does in front: the lists paint
    // their chosen rows in the theme's own colours either way, and a palette
    // whose inactive colours differ makes every widget of a window repaint
    // each time the window gains or loses the focus.
    return p;
}
