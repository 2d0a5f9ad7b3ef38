#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

// One section of the GTD sections panel. Its raw value is the section's
// title, which is also the form the section preferences store.
enum class SectionType { overdue, inbox, next, projects, waiting, someday };

inline size_t qHash(SectionType section, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(section), seed);
}

namespace SectionTypes {

// "Overdue", "Inbox", "Next Actions", "Projects", "Waiting For", "Someday/Maybe".
QString rawValue(SectionType section);
// The section with exactly this title; nothing for any other text.
std::optional<SectionType> fromRawValue(const QString &title);
// The six sections in panel order.
QList<SectionType> all();

} // namespace SectionTypes
