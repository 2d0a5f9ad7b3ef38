#pragma once

#include "halvornd/org/OrgTimestamp.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// A repeater cookie as the RECUR properties Tarsel edits a repetition with:
// RECUR (hourly, daily, weekly, monthly or yearly), RECUR_FROM (scheduled,
// deadline, or completion for a `.+` repeater) and RECUR_INTERVAL when the
// interval is above 1. The repeater of SCHEDULED counts, else that of
// DEADLINE.
class OrgRecurrence
{
public:
    static QString frequencyWord(OrgTimestamp::Unit unit);
    // The unit a RECUR word names ("weekly", "week" or "w" in any letter
    // case); none for another word.
    static std::optional<OrgTimestamp::Unit> unitOf(const QString &recur);
    // The properties in the order RECUR, RECUR_FROM, RECUR_INTERVAL; empty
    // when neither date has a repeater.
    // The repeater with another interval and all else as written: its mark
    // (`+`, `++`, `.+`) and a habit's upper bound, which stays while it is
    // longer than the interval (org refuses a habit whose bound is not).
    static OrgTimestamp::Repeater withInterval(OrgTimestamp::Repeater repeater, int interval);
    static QList<QPair<QString, QString>> fromRepeaters(const std::optional<OrgTimestamp::Repeater> &scheduled,
                                                        const std::optional<OrgTimestamp::Repeater> &deadline);
};
