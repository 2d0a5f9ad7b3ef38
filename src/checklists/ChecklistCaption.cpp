/*
 * Hands ReadableLabel a function that looks up the label's theme whenever it is called; the tone
 * is captured by value, so nothing refers back to the constructor's arguments.
 */
#include "checklists/ChecklistCaption.h"

#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

ChecklistCaption::ChecklistCaption(const QString &text, QWidget *parent, Tone tone)
    : ReadableLabel(text,
                    [tone](const QWidget *label) {
                        const Theme &theme = ThemeAwareView::themeFor(label);
                        return tone == Tone::Error ? theme.statusError() : theme.textSecondary();
                    },
                    parent)
{
}

#include "moc_ChecklistCaption.cpp"
