#include "bridge/IcsZoneResolver.h"

#include "bridge/IcsDateTime.h"
#include "bridge/IcsDocument.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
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

// Whether a name is a zone of the system's tz database. Qt lists only the
// zones of zone1970.tab, so names such as "Etc/GMT+5" or "EST5EDT" are
// looked for as files of the database (where Qt reads them); any other word
// QTimeZone takes for a zone at UTC + 0. The name is a plain relative path
// so that it cannot reach outside the database.
bool isSystemZoneName(const QByteArray &name)
{
    if (QTimeZone::isTimeZoneIdAvailable(name))
        return true;
    static const QRegularExpression plainPath(QStringLiteral("^[A-Za-z0-9_+-]+(/[A-Za-z0-9_+-]+)*$"));
    const QString path = QString::fromLatin1(name);
    if (name.size() > 64 || !plainPath.match(path).hasMatch() || name == "localtime" || name == "posixrules")
        return false;
    for (const char *root : {"/usr/share/zoneinfo/", "/usr/lib/zoneinfo/", "/usr/share/lib/zoneinfo/"}) {
        QFile file(QString::fromLatin1(root) + path);
        if (file.open(QIODevice::ReadOnly))
            return file.read(4) == "TZif";
    }
    return false;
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
        // Only names of the database: QTimeZone also takes any word it does
        // not know as a zone at UTC + 0.
        QTimeZone tz = isSystemZoneName(candidate) ? QTimeZone(candidate) : QTimeZone();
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
    if (isSystemZoneName(tzid))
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
    const QString name = QString::fromUtf8(m_document.property(m_document.firstProperty(component, "TZID")).value);
    Onsets onsets;
    RecurrenceWalker::Budget budget;
    budget.stepsLeft = maxSteps;
    for (int child : m_document.component(component).children) {
        const IcsDocument::Component &observance = m_document.component(child);
        if ((observance.name == "STANDARD" || observance.name == "DAYLIGHT") && !readObservance(child, onsets, budget))
            return IcsZone::unreadable(QStringLiteral("the rules of its time zone %1 take too long to follow").arg(name));
    }
    return IcsZone::fromTransitions(
        onsets.listed, onsets.dense,
        QStringLiteral("the rules of its time zone %1 take too long to follow at its time").arg(name));
}

bool IcsZoneResolver::readObservance(int child, Onsets &onsets, RecurrenceWalker::Budget &budget) const
{
    const int startLine = m_document.firstProperty(child, "DTSTART");
    const int fromLine = m_document.firstProperty(child, "TZOFFSETFROM");
    const int toLine = m_document.firstProperty(child, "TZOFFSETTO");
    int from = 0;
    int to = 0;
    if (startLine < 0 || toLine < 0 || !readOffset(m_document.property(toLine).value, &to))
        return true;
    if (fromLine < 0 || !readOffset(m_document.property(fromLine).value, &from))
        from = to;
    bool isDate = false;
    bool utc = false;
    QDate date;
    QTime time;
    if (!IcsDateTime::parseValue(m_document.property(startLine).value, &isDate, &date, &time, &utc))
        return true;
    // An onset is a wall-clock time in the offset before it.
    auto add = [&](Wall wall) { onsets.listed.append({wall - from, from, to}); };
    const Wall start = RecurrenceWalker::wallOf(date, time);
    add(start);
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
        QList<Wall> walls;
        switch (walkRule(*rule, start, from, walls, budget)) {
        case RuleOnsets::Listed:
            for (Wall wall : walls)
                add(wall);
            break;
        case RuleOnsets::Dense: {
            // Too many to list: found near each time asked. A rule with
            // COUNT is followed to its end once, to know its last onset.
            std::optional<Wall> last;
            if (rule->count) {
                const RecurrenceWalker::End end = RecurrenceWalker::walk(
                    *rule, start, false, start, RecurrenceWalker::wallOf(QDate(9999, 12, 31), QTime(0, 0)),
                    IcsZoneRule::afterUntil(*rule, from), [&](Wall wall) { last = wall; return true; }, budget);
                if (end == RecurrenceWalker::End::OverBudget)
                    return false;
            }
            onsets.dense.append(std::make_shared<const IcsZoneRule>(*rule, start, from, to, last));
            break;
        }
        case RuleOnsets::OverBudget:
            return false;
        }
    }
    return true;
}

IcsZoneResolver::RuleOnsets IcsZoneResolver::walkRule(const RecurrenceRule &rule, Wall start, int offsetFrom,
                                                      QList<Wall> &walls, RecurrenceWalker::Budget &budget)
{
    // Onsets from firstYear to lastYear, a bounded number of them: a rule
    // with more is dense, one that can never match costs nothing, and one
    // that matches too rarely runs out of steps.
    const RecurrenceWalker::End end = RecurrenceWalker::walk(
        rule, start, false, RecurrenceWalker::wallOf(QDate(firstYear, 1, 1), QTime(0, 0)),
        RecurrenceWalker::wallOf(QDate(lastYear, 12, 31), QTime(23, 59, 59)),
        IcsZoneRule::afterUntil(rule, offsetFrom),
        [&](Wall wall) {
            walls.append(wall);
            return walls.size() < maxOnsetsPerRule;
        },
        budget);
    if (end == RecurrenceWalker::End::OverBudget)
        return RuleOnsets::OverBudget;
    return end == RecurrenceWalker::End::Stopped ? RuleOnsets::Dense : RuleOnsets::Listed;
}
