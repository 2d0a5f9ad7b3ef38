#pragma once

#include "bridge/IcsZone.h"
#include "bridge/IcsZoneRule.h"
#include "bridge/RecurrenceWalker.h"

#include <QByteArray>
#include <QHash>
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
    // at most so many of one rule listed (a rule with more is followed near
    // each time asked), and steps for the whole definition.
    static constexpr int firstYear = 1900;
    static constexpr int lastYear = 2200;
    static constexpr int maxOnsetsPerRule = 1000;
    static constexpr qint64 maxSteps = 200000;

private:
    std::shared_ptr<const IcsZone> fromDefinition(const QByteArray &tzid);
    std::shared_ptr<const IcsZone> expandDefinition(int component) const;
    // The onsets of a definition: listed, and rules with too many to list.
    struct Onsets
    {
        QList<IcsZone::Transition> listed;
        QList<std::shared_ptr<const IcsZoneRule>> dense;
    };
    // Adds one STANDARD or DAYLIGHT's onsets; false when out of steps.
    bool readObservance(int child, Onsets &onsets, RecurrenceWalker::Budget &budget) const;
    enum class RuleOnsets { Listed, Dense, OverBudget };
    // The onsets of one observance's rule between the years listed.
    static RuleOnsets walkRule(const RecurrenceRule &rule, RecurrenceWalker::Wall start, int offsetFrom,
                               QList<RecurrenceWalker::Wall> &walls, RecurrenceWalker::Budget &budget);

    const IcsDocument &m_document;
    QHash<QByteArray, std::shared_ptr<const IcsZone>> m_memo;
};
