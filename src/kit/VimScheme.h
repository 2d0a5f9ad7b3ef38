#pragma once

#include "kit/KeybindingScheme.h"

// The vim key-binding scheme: one help table for every context.
class VimScheme : public KeybindingScheme
{
public:
    QList<HelpRow> helpText(KeybindingContext context) const override;
};
