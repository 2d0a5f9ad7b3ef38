#pragma once

#include <QColor>
#include <QString>

// The scheduling popover's own state colours and symbols (for the
// upper-cased keyword), its coloured text runs and its scaled sizes.
class SchedulerStyle
{
public:
    // Those of the task editor's state menu (TaskEditorChoices) for the
    // keyword in any letter case, with PROJECT's folder in purple. An
    // invalid colour stands for the theme's text colour.
    static QColor stateColor(const QString &state);
    static QString stateIcon(const QString &state);
    // `text`, escaped, in a span of `color` for a rich-text label, the colour
    // made readable (4.5:1) on the `background` the label shows on.
    static QString colorSpan(const QString &text, const QColor &color, const QColor &background);
    // `points` at the user's font scale, rounded.
    static int scaled(double points);
};
