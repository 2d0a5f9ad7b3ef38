#pragma once

#include "kit/ReadableLabel.h"

// A wrapped caption in the theme's secondary text colour, restyled when the
// theme changes and reading on the surface it shows on. With `error` set it
// uses the theme's error colour instead.
class SecondaryLabel : public ReadableLabel
{
    Q_OBJECT
public:
    explicit SecondaryLabel(const QString &text, QWidget *parent = nullptr, bool error = false);
};
