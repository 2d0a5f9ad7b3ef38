/*
 * Copies the theme's accent and sets the copy's alpha to 0.2, replacing whatever alpha it had.
 */
#include "kit/SelectionFill.h"

#include "kit/Theme.h"

QColor SelectionFill::of(const Theme &theme)
{
    QColor fill = theme.accent();
    fill.setAlphaF(0.2);
    return fill;
}
