/*
 * Gives ReadableLabel a function instead of a fixed colour, so the theme is looked up for the
 * label whenever the base class calls it; whether it is an error label is settled at construction.
 */
#include "settings/SecondaryLabel.h"

#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

SecondaryLabel::SecondaryLabel(const QString &text, QWidget *parent, bool error)
    : ReadableLabel(text,
                    [error](const QWidget *label) {
                        const Theme &theme = ThemeAwareView::themeFor(label);
                        return error ? theme.statusError() : theme.textSecondary();
                    },
                    parent)
{
    setFont(TextStyle::caption());
    setWordWrap(true);
}

#include "moc_SecondaryLabel.cpp"
