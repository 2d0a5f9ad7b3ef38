#pragma once

#include "data/sections/SectionType.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// The stored form of the section preferences: the bytes of a JSON array of
// section titles (["Overdue","Inbox",…]). The user defaults keep those bytes
// as their text, the file's form of a data value.
class SectionPreferences
{
public:
    // The JSON array in list order; the slash of "Someday/Maybe" is escaped.
    static QString encode(const QList<SectionType> &sections);
    // The sections of a stored value, duplicates and gaps kept; nothing when
    // the value is absent, not such a text, not a JSON array, or holds
    // anything but the six titles.
    static std::optional<QList<SectionType>> decode(const QVariant &stored);
};
