#pragma once

#include "kit/ReadableLabel.h"

// A label in the theme's secondary text colour, or its error colour, that
// follows theme changes and reads on the surface it shows on.
class ChecklistCaption : public ReadableLabel
{
    Q_OBJECT
public:
    enum class Tone { Secondary, Error };

    explicit ChecklistCaption(const QString &text, QWidget *parent = nullptr, Tone tone = Tone::Secondary);
};
