#pragma once

#include "kit/KeybindingScheme.h"

// The emacs key-binding scheme: one help table for every context.
class EmacsScheme : public KeybindingScheme
{
public:
    QList<HelpRow> helpText(KeybindingContext context) const override;
};
