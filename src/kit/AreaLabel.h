#pragma once

#include <QString>

// The name an area is shown by wherever a screen names it from halvornd's
// data: the user's own areas by the name the user gave them, the built-in
// area of the mirrored reminder lists (which halvornd names in English) by
// its name in the interface language, as Settings names it.
class AreaLabel
{
public:
    static QString shown(const QString &areaId, const QString &name);
};
