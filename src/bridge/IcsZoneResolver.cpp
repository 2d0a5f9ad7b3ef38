#include "bridge/IcsZoneResolver.h"

#include "bridge/IcsDateTime.h"
#include "bridge/IcsDocument.h"

#include <QCryptographicHash>
#include <QTimeZone>
#include <mutex>

namespace {
using Wall = RecurrenceWalker::Wall;
std::mutex zoneCacheMutex;

// "+HHMM" or "-HHMMSS" in seconds; false when malformed.
bool readOffset(const QByteArray &raw, int *seconds)
{
    const QByteArray text = raw.trimmed();
    if ((text.size() != 5 && text.size() != 7) || (text[0] != '+' && text[0] != '-'))
        return false;
    bool ok = false;
    const int hours = text.mid(1, 2).toInt(&ok);
    if (!ok)
        return false;
    const int minutes = text.mid(3, 2).toInt(&ok);
    if (!ok)
        return false;
    const int secs = text.size() == 7 ? text.mid(5, 2).toInt(&ok) : 0;
    if (!ok || hours > 23 || minutes > 59 || secs > 59)
        return false;
    *seconds = (hours * 3600 + minutes * 60 + secs) * (text[0] == '-' ? -1 : 1);
    return true;
}

}

IcsZoneResolver::IcsZoneResolver(const IcsDocument &document)
    : m_document(document)
{
}

std::shared_ptr<const IcsZone> IcsZoneResolver::systemZone(const QByteArray &tzid)
{
    static QHash<QByteArray, std::shared_ptr<const IcsZone>> cache;
    {
        std::lock_guard lock(zoneCacheMutex);
        const auto found = cache.constFind(tzid);
        if (found != cache.constEnd())
            return *found;
    }
    QList<QByteArray> candidates{tzid};
    // Vendor prefixes: "/mozilla.org/20050126_1/Europe/Berlin" and the like.
    const QList<QByteArray> parts = tzid.split('/');
    for (qsizetype i = 1; i + 1 < parts.size(); ++i)
        candidates.append(parts.mid(i).join('/'));
    std::shared_ptr<const IcsZone> zone;
    for (const QByteArray &candidate : candidates) {
        if (candidate.isEmpty())
            continue;
        // Only names the database lists: QTimeZone also takes any word it
        // does not know as a zone at UTC + 0.
        QTimeZone tz = QTimeZone::isTimeZoneIdAvailable(candidate) ? QTimeZone(candidate) : QTimeZone();
        if (!tz.isValid()) {
            const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(candidate);
            if (!iana.isEmpty())
                tz = QTimeZone(iana);
        }
        if (tz.isValid()) {
            zone = IcsZone::system(tz);
            break;
        }
    }
    std::lock_guard lock(zoneCacheMutex);
    cache.insert(tzid, zone);
    return zone;
}

std::shared_ptr<const IcsZone> IcsZoneResolver::zone(const QByteArray &tzid)
{
    const auto found = m_memo.constFind(tzid);
    if (found != m_memo.constEnd())
        return *found;
    // A name of the system's zone database is that zone (a file's copy of
    // it can only be older or wrong); any other TZID names the file's own
    // VTIMEZONE, and the database serves what the file does not define (a
    // Windows name, a name with a vendor prefix).
    std::shared_ptr<const IcsZone> zone;
    if (QTimeZone::isTimeZoneIdAvailable(tzid))
        zone = systemZone(tzid);
    if (!zone)
        zone = fromDefinition(tzid);
    if (!zone)
        zone = systemZone(tzid);
    if (!zone)
        zone = IcsZone::floating(); // a TZID nobody defines: local time
    m_memo.insert(tzid, zone);
    return zone;
}

std::shared_ptr<const IcsZone> IcsZoneResolver::fromDefinition(const QByteArray &tzid)
{
    for (int component : m_document.calendarChildren("VTIMEZONE")) {
        const int line = m_document.firstProperty(component, "TZID");
        if (line < 0 || m_document.property(line).value != tzid)
            continue;
        static QHash<QByteArray, std::shared_ptr<const IcsZone>> definitions;
        const QByteArray key = QCryptographicHash::hash(m_document.componentText(component), QCryptographicHash::Sha1);
        {
            std::lock_guard lock(zoneCacheMutex);
            const auto found = definitions.constFind(key);
            if (found != definitions.constEnd())
                return *found;
        }
        std::shared_ptr<const IcsZone> zone = expandDefinition(component);
        std::lock_guard lock(zoneCacheMutex);
        definitions.insert(key, zone);
        return zone;
    }
    return nullptr;
}

std::shared_ptr<const IcsZone> IcsZoneResolver::expandDefinition(int component) const
{
    QList<IcsZone::Transition> transitions;
    RecurrenceWalker::Budget budget;
    budget.stepsLeft = maxSteps;
    for (int child : m_document.component(component).children) {
        const IcsDocument::Component &observance = m_document.component(child);
        if (observance.name != "STANDARD" && observance.name != "DAYLIGHT")
            continue;
        const int startLine = m_document.firstProperty(child, "DTSTART");
        const int fromLine = m_document.firstProperty(child, "TZOFFSETFROM");
        const int toLine = m_document.firstProperty(child, "TZOFFSETTO");
        int from = 0;
        int to = 0;
        if (startLine < 0 || toLine < 0 || !readOffset(m_document.property(toLine).value, &to))
            continue;
        if (fromLine < 0 || !readOffset(m_document.property(fromLine).value, &from))
            from = to;
        bool isDate = false;
        bool utc = false;
        QDate date;
        QTime time;
        if (!IcsDateTime::parseValue(m_document.property(startLine).value, &isDate, &date, &time, &utc))
            continue;
        // An onset is a wall-clock time in the offset before it.
        auto add = [&](Wall wall) { transitions.append({wall - from, from, to}); };
        add(RecurrenceWalker::wallOf(date, time));
        for (int rdate : m_document.properties(child, "RDATE")) {
            for (const QByteArray &value : m_document.property(rdate).value.split(',')) {
                QDate d;
                QTime t;
                if (IcsDateTime::parseValue(value, &isDate, &d, &t, &utc))
                    add(RecurrenceWalker::wallOf(d, t));
            }
        }
        for (int line : m_document.properties(child, "RRULE")) {
            QString why;
            const std::optional<RecurrenceRule> rule = RecurrenceRule::parse(m_document.property(line).value, &why);
            if (!rule)
                continue; // an unreadable rule adds no onsets, as an event's shows its start only
            if (!walkRule(*rule, RecurrenceWalker::wallOf(date, time), from, add, budget))
                return IcsZone::unreadable(
                    QStringLiteral("the rules of its time zone %1 take too long to follow")
                        .arg(QString::fromUtf8(m_document.property(m_document.firstProperty(component, "TZID")).value)));
        }
    }
    return IcsZone::fromTransitions(transitions);
}

bool IcsZoneResolver::walkRule(const RecurrenceRule &rule, Wall start, int offsetFrom,
                               const std::function<void(Wall)> &add, RecurrenceWalker::Budget &budget)
{
    // UNTIL in UTC is an instant, compared with the onset's instant; a local
    // or date UNTIL is compared as written.
    std::function<bool(Wall)> afterUntil = [](Wall) { return false; };
    if (rule.hasUntil && rule.untilIsDate) {
        const QDate last = rule.untilDate;
        afterUntil = [last](Wall wall) { return RecurrenceWalker::dateOf(wall) > last; };
    } else if (rule.hasUntil) {
        const Wall until = RecurrenceWalker::wallOf(rule.untilDate, rule.untilTime);
        const int shift = rule.untilIsUtc ? offsetFrom : 0;
        afterUntil = [until, shift](Wall wall) { return wall - shift > until; };
    }
    // Onsets from firstYear to lastYear, a bounded number of them: a rule
    // that steps by seconds stops after its first maxOnsetsPerRule, one that
    // can never match costs nothing, and one that matches too rarely runs
    // out of steps.
    int found = 0;
    const RecurrenceWalker::End end = RecurrenceWalker::walk(
        rule, start, false, RecurrenceWalker::wallOf(QDate(firstYear, 1, 1), QTime(0, 0)),
        RecurrenceWalker::wallOf(QDate(lastYear, 12, 31), QTime(23, 59, 59)), afterUntil,
        [&](Wall wall) {
            add(wall);
            return ++found < maxOnsetsPerRule;
        },
        budget);
    return end != RecurrenceWalker::End::OverBudget;
}
