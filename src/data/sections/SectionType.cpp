/*
 * Maps sections to their titles and back. The titles stand only in rawValue(), and fromRawValue()
 * searches all(), so a new section has to be added to both.
 */
#include "data/sections/SectionType.h"

QString SectionTypes::rawValue(SectionType section)
{
    switch (section) {
    case SectionType::overdue:
        return QStringLiteral("Overdue");
    case SectionType::inbox:
        return QStringLiteral("Inbox");
    case SectionType::next:
        return QStringLiteral("Next Actions");
    case SectionType::projects:
        return QStringLiteral("Projects");
    case SectionType::waiting:
        return QStringLiteral("Waiting For");
    case SectionType::someday:
        return QStringLiteral("Someday/Maybe");
    }
    // Reached only by a value outside the enumeration.
    return {};
}

std::optional<SectionType> SectionTypes::fromRawValue(const QString &title)
{
    for (SectionType section : all()) {
        // Case and blanks count: "inbox" finds nothing.
        if (rawValue(section) == title)
            return section;
    }
    return std::nullopt;
}

QList<SectionType> SectionTypes::all()
{
    return {SectionType::overdue, SectionType::inbox,   SectionType::next,
            SectionType::projects, SectionType::waiting, SectionType::someday};
}
