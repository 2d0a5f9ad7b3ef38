#pragma once

#include "bridge/IcsZone.h"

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
// definitions by TZID and text. Expanding a definition is bounded, so
// a hostile rule costs a few hundred steps, not the machine.
class IcsZoneResolver
{
public:
    explicit IcsZoneResolver(const IcsDocument &document);

    std::shared_ptr<const IcsZone> zone(const QByteArray &tzid);

    // The system zone of a TZID, or nothing.
    static std::shared_ptr<const IcsZone> systemZone(const QByteArray &tzid);

    // Bounds of expanding a VTIMEZONE's rules.
    static constexpr int maxStepsPerRule = 500;
    static constexpr int lastYear = 2200;

private:
    std::shared_ptr<const IcsZone> fromDefinition(const QByteArray &tzid);
    std::shared_ptr<const IcsZone> expandDefinition(int component) const;

    const IcsDocument &m_document;
    QHash<QByteArray, std::shared_ptr<const IcsZone>> m_memo;
};
