#pragma once

#include "kit/KeybindingContext.h"

#include <QList>
#include <QPair>
#include <QString>

// A key-binding scheme: what its keys do, as a help table of (key,
// description) rows. The descriptions are in the user's language.
class KeybindingScheme
{
public:
    using HelpRow = QPair<QString, QString>;

    virtual ~KeybindingScheme() = default;
    virtual QList<HelpRow> helpText(KeybindingContext context) const = 0;
};
