#pragma once

#include "bridge/IcsZone.h"
#include "bridge/RecurrenceWalker.h"

#include <QByteArray>
#include <QHash>
#include <functional>
#include <memory>

class IcsDocument;

// Finds the zone of a TZID for one file: an IANA name the system's tz
// database holds is that zone; any other TZID (a plain word such as
// "Eastern", a Windows name) is the file's own VTIMEZONE of that TZID, and
// the database serves what the file does not define (a Windows name, a
// name with a vendor prefix such as "/mozilla.org/.../Europe/Oslo").
// Both are looked up once per process: system zones by TZID, a file's
// definitions by TZID and text. A definition's rules are followed by the
// same bounded walker as events' rules: a hostile rule costs a bounded
// number of steps, not the machine, and a definition that runs out of them
// is an unreadable zone whose events are left out.
class IcsZoneResolver
{
public:
    explicit IcsZoneResolver(const IcsDocument &document);

    std::shared_ptr<const IcsZone> zone(const QByteArray &tzid);

    // The system zone of a TZID, or nothing.
    static std::shared_ptr<const IcsZone> systemZone(const QByteArray &tzid);

    // Bounds of expanding a VTIMEZONE's rules: onsets between these years,
    // at most so many of one rule, and steps for the whole definition.
    static constexpr int firstYear = 1900;
    static constexpr int lastYear = 2200;
    static constexpr int maxOnsetsPerRule = 1000;
    static constexpr qint64 maxSteps = 200000;

private:
    std::shared_ptr<const IcsZone> fromDefinition(const QByteArray &tzid);
    std::shared_ptr<const IcsZone> expandDefinition(int component) const;
    // Adds the onsets of one observance's rule; false when out of steps.
    static bool walkRule(const RecurrenceRule &rule, RecurrenceWalker::Wall start, int offsetFrom,
                         const std::function<void(RecurrenceWalker::Wall)> &add, RecurrenceWalker::Budget &budget);

    const IcsDocument &m_document;
    QHash<QByteArray, std::shared_ptr<const IcsZone>> m_memo;
};
