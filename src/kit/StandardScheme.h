#pragma once

#include "kit/KeybindingScheme.h"

// The standard key-binding scheme: one help table for every context.
class StandardScheme : public KeybindingScheme
{
public:
    QList<HelpRow> helpText(KeybindingContext context) const override;
};
