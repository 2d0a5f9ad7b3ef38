#include "bridge/IcsZoneResolver.h"

#include "bridge/IcsDateTime.h"
#include "bridge/IcsDocument.h"

#include <QCryptographicHash>
#include <QTimeZone>
#include <libical/ical.h>
#include <mutex>

namespace {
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

qint64 wallSeconds(const QDate &date, const QTime &time)
{
    return QDateTime(date, time, Qt::UTC).toSecsSinceEpoch();
}

icaltimetype icalWall(const QDate &date, const QTime &time)
{
    icaltimetype t = icaltime_null_time();
    t.year = date.year();
    t.month = date.month();
    t.day = date.day();
    t.hour = time.hour();
    t.minute = time.minute();
    t.second = time.second();
    return t;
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
        auto add = [&](const QDate &d, const QTime &t) {
            transitions.append({wallSeconds(d, t) - from, from, to});
        };
        add(date, time);
        for (int rdate : m_document.properties(child, "RDATE")) {
            for (const QByteArray &value : m_document.property(rdate).value.split(',')) {
                QDate d;
                QTime t;
                if (IcsDateTime::parseValue(value, &isDate, &d, &t, &utc))
                    add(d, t);
            }
        }
        for (int rrule : m_document.properties(child, "RRULE")) {
            const icalrecurrencetype rule = icalrecurrencetype_from_string(m_document.property(rrule).value.constData());
            if (rule.freq == ICAL_NO_RECURRENCE)
                continue;
            icalrecur_iterator *iterator = icalrecur_iterator_new(rule, icalWall(date, time));
            if (!iterator)
                continue;
            // At most a few hundred steps and never past lastYear: a rule
            // such as FREQ=SECONDLY from 1601 stops here, not in 2026.
            for (int step = 0; step < maxStepsPerRule; ++step) {
                const icaltimetype next = icalrecur_iterator_next(iterator);
                if (icaltime_is_null_time(next) || next.year > lastYear)
                    break;
                const QDate d(next.year, next.month, next.day);
                const QTime t(next.hour, next.minute, qBound(0, next.second, 59));
                if (d.isValid() && t.isValid())
                    add(d, t);
            }
            icalrecur_iterator_free(iterator);
        }
    }
    return IcsZone::fromTransitions(transitions);
}
