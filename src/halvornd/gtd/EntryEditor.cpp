#include "halvornd/gtd/EntryEditor.h"

#include "halvornd/org/OrgDates.h"
#include "halvornd/org/OrgPropertyDrawer.h"
#include "halvornd/org/OrgRecurrence.h"
#include "halvornd/org/OrgSanitizer.h"
#include "halvornd/org/OrgCookies.h"
#include "halvornd/server/RequestError.h"
#include "platform/StatisticsCookie.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace {

int weekdayOf(const QString &name)
{
    static const char *const names[] = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};
    const QString n = name.trimmed().toLower();
    bool ok = false;
    const int number = n.toInt(&ok);
    if (ok)
        return number == 0 ? 7 : (number >= 1 && number <= 7 ? number : 0);
    for (int i = 0; i < 7; ++i)
        if (n.startsWith(QLatin1String(names[i])))
            return i + 1;
    return 0;
}

} // namespace

bool EntryEditor::isFlagProperty(const QString &key)
{
    const QString k = key.toUpper();
    return k == QLatin1String("FOCUS") || k == QLatin1String("EVERGREEN") || k == QLatin1String("ONGOING");
}

void EntryEditor::apply(const OrgEdit &edit)
{
    if (!edit.isEmpty())
        m_doc = m_doc.applied(edit);
}

std::optional<OrgTimestamp> EntryEditor::planning(OrgPlanningKind kind) const
{
    const auto text = m_doc.planningTimestamp(m_heading, kind);
    if (!text)
        return std::nullopt;
    return OrgTimestamp::parse(text->toUtf8());
}

void EntryEditor::checkDeclared(const OrgDocument &doc, const QString &keyword)
{
    if (doc.keywords().contains(keyword.toUtf8()))
        return;
    throw RequestError(QStringLiteral("unsupported"),
                       QStringLiteral("The file declares its own TODO keywords (%1) and %2 is not one of them; "
                                      "add it to the file's #+TODO line to use it there")
                           .arg(doc.keywords().describe(), keyword));
}

void EntryEditor::setState(const QString &keyword)
{
    const QString before = this->keyword();
    if (before == keyword)
        return;
    checkDeclared(m_doc, keyword);
    const bool wasDone = isDone();
    apply(m_editor.setKeyword(m_doc, m_heading, keyword));
    const bool nowDone = isDone();
    if (nowDone && !m_doc.planningTimestamp(m_heading, OrgPlanningKind::Closed))
        apply(m_editor.setPlanning(m_doc, m_heading, OrgPlanningKind::Closed, OrgDates::inactiveNow()));
    else if (wasDone && !nowDone)
        apply(m_editor.setPlanning(m_doc, m_heading, OrgPlanningKind::Closed, QByteArray()));
    if (keyword == QLatin1String("PROJECT") && !OrgCookies::contains(title()))
        apply(m_editor.setTitle(m_doc, m_heading, title() + QStringLiteral(" [0/0]")));
    if (keyword == QLatin1String("PROJECT"))
        updateCookies();
}

bool EntryEditor::complete()
{
    const auto scheduled = planning(OrgPlanningKind::Scheduled);
    const auto deadline = planning(OrgPlanningKind::Deadline);
    // As org decides it: the entry repeats when the first repeater on its
    // planning line moves by more than 0 (`+0d` marks one that does not).
    const OrgHeading &hd = m_doc.heading(m_heading);
    const bool scheduledFirst = !deadline || !deadline->repeater()
        || (scheduled && scheduled->repeater()
            && hd.planningItem(OrgPlanningKind::Scheduled).item.start
                < hd.planningItem(OrgPlanningKind::Deadline).item.start);
    const auto &first = scheduledFirst ? scheduled : deadline;
    const bool repeats = first && first->repeater() && first->repeater()->value > 0;
    if (!repeats) {
        if (isDone())
            return false;
        // The file's own done keyword: the one that ends the entry's sequence.
        const QByteArray done = m_doc.keywords().doneKeywordFor(m_doc.view(m_doc.heading(m_heading).keyword));
        setState(done.isEmpty() ? QStringLiteral("DONE") : QString::fromUtf8(done));
        return false;
    }
    const QDateTime now = QDateTime::currentDateTime();
    QList<QPair<OrgPlanningKind, QByteArray>> items;
    for (const auto &[kind, stamp] : {std::pair(OrgPlanningKind::Scheduled, scheduled),
                                      std::pair(OrgPlanningKind::Deadline, deadline)}) {
        if (!stamp)
            continue;
        if (!stamp->repeater()) {
            // A SCHEDULED date without a repeater is past once the entry
            // repeats, and org removes it; a plain DEADLINE stays.
            if (kind == OrgPlanningKind::Scheduled)
                items << qMakePair(kind, QByteArray());
            continue;
        }
        const std::optional<OrgTimestamp> next = stamp->repeated(now);
        // Org refuses an hourly repeater on a date without a time, and so do
        // we: the entry is left as it is.
        if (!next)
            throw RequestError::invalid(QStringLiteral("Cannot repeat in %1 hour(s) because no hour has been set")
                                            .arg(stamp->repeater()->value));
        // Of a range `<…>--<…>` org moves the start alone; the end stays as written.
        QByteArray text = next->format();
        const QByteArray written = m_doc.planningTimestamp(m_heading, kind).value_or(QString()).toUtf8();
        if (const qsizetype close = written.indexOf(stamp->isActive() ? '>' : ']'); close > 0)
            text += written.mid(close + 1);
        items << qMakePair(kind, text);
    }
    apply(m_editor.setPlanning(m_doc, m_heading, items));
    apply(m_editor.setProperty(m_doc, m_heading, "LAST_REPEAT", OrgDates::inactiveNow()));
    return true;
}

void EntryEditor::setTitle(const QString &title)
{
    QString t = title;
    const QString old = OrgCookies::first(this->title());
    if (!old.isEmpty() && !OrgCookies::contains(t))
        t += QLatin1Char(' ') + old;
    apply(m_editor.setTitle(m_doc, m_heading, t));
}

void EntryEditor::setTags(const QStringList &tags)
{
    const QStringList clean = OrgSanitizer::tags(tags);
    if (clean == m_doc.tags(m_heading))
        return;
    apply(m_editor.setTags(m_doc, m_heading, clean));
}

void EntryEditor::setPlanning(OrgPlanningKind kind, const std::optional<OrgTimestamp> &timestamp, bool keepRepeater)
{
    if (!timestamp) {
        if (m_doc.planningTimestamp(m_heading, kind))
            apply(m_editor.setPlanning(m_doc, m_heading, kind, QByteArray()));
        return;
    }
    OrgTimestamp ts = *timestamp;
    // As org's own scheduling commands do: the new date takes over the old
    // one's repeater and warning unless it brings its own.
    if (const auto old = planning(kind); keepRepeater && old)
        ts = ts.withCookiesOf(*old);
    if (const auto old = planning(kind); old && old->format() == ts.format() && old->isActive() == ts.isActive())
        return;
    apply(m_editor.setPlanning(m_doc, m_heading, kind, ts.format()));
}

void EntryEditor::setPlanningDay(OrgPlanningKind kind, const OrgTimestamp &timestamp)
{
    const auto old = planning(kind);
    // A day without a time for a date whose repeater counts hours keeps the
    // old time of day: an hourly repeater on a date without a time can never
    // be repeated, so the task could not be completed.
    const bool hourly = old && old->repeater() && old->repeater()->unit == OrgTimestamp::Unit::Hour
                        && !timestamp.repeater();
    if (old && old->isActive() == timestamp.isActive() && old->time()
        && (timestamp.time() == old->time() || (!timestamp.time() && (old->date() == timestamp.date() || hourly)))) {
        // The same time of day: the day moves, the rest stays as written.
        if (old->date() != timestamp.date())
            apply(m_editor.setPlanning(m_doc, m_heading, kind, old->movedTo(timestamp.date()).format()));
        return;
    }
    if (old && old->date() == timestamp.date() && !timestamp.time() && old->isActive() == timestamp.isActive())
        return;
    setPlanning(kind, timestamp);
}

QMap<QString, QString> EntryEditor::reportedRecurrence() const
{
    QMap<QString, QString> keys;
    for (const QString &key : recurrenceKeys())
        keys.insert(key, QString());
    if (!property("RECUR").value_or(QString()).trimmed().isEmpty()) {
        for (const QString &key : recurrenceKeys())
            keys.insert(key, property(key.toUtf8()).value_or(QString()).trimmed());
        return keys;
    }
    const auto scheduled = planning(OrgPlanningKind::Scheduled);
    const auto deadline = planning(OrgPlanningKind::Deadline);
    for (const auto &[key, value] : OrgRecurrence::fromRepeaters(scheduled ? scheduled->repeater() : std::nullopt,
                                                                 deadline ? deadline->repeater() : std::nullopt))
        keys.insert(key, value);
    return keys;
}

const QStringList &EntryEditor::recurrenceKeys()
{
    static const QStringList keys{QStringLiteral("RECUR"), QStringLiteral("RECUR_FROM"), QStringLiteral("RECUR_INTERVAL"),
                                  QStringLiteral("RECUR_DAY")};
    return keys;
}

OrgEdit EntryEditor::propertyEdit(const OrgDocument &doc, int h, const QString &key, const std::optional<QString> &value,
                                  const QByteArray &indent)
{
    const QByteArray k = key.toUtf8();
    const QString clean = value ? OrgSanitizer::propertyValue(key, *value) : QString();
    if (clean.isEmpty())
        return doc.property(h, k) ? OrgPropertyDrawer::set(doc, h, {qMakePair(k, QByteArray())}, indent) : OrgEdit();
    if (doc.propertyValue(h, k) == clean)
        return {};
    return OrgPropertyDrawer::set(doc, h, {qMakePair(k, clean.toUtf8())}, indent);
}

void EntryEditor::setProperty(const QString &key, const std::optional<QString> &value)
{
    apply(propertyEdit(m_doc, m_heading, key, value, m_editor.structureIndent(m_doc, m_heading)));
}

void EntryEditor::setProperties(const QList<QPair<QString, std::optional<QString>>> &properties)
{
    // The entry's own lines, up to the next heading, as a document of their
    // own: read alike when its heading, planning line and drawer stand where
    // they stand in the file, with the same keywords and line endings.
    qsizetype begin = 0;
    qsizetype end = 0;
    OrgDocument part;
    const auto takePart = [&] {
        const OrgHeading &hd = m_doc.heading(m_heading);
        begin = m_doc.lineStart(hd.line);
        end = m_doc.lineStart(hd.bodyEnd);
        part = OrgDocument(m_doc.bytes().mid(begin, end - begin), m_doc.keywords());
        if (part.headingCount() == 0 || part.keywords() != m_doc.keywords() || part.usesCrlf() != m_doc.usesCrlf())
            return false;
        const OrgHeading &own = part.heading(0);
        const auto relative = [&hd](int line) { return line < 0 ? -1 : line - hd.line; };
        return own.line == 0 && own.level == hd.level && own.planningLine == relative(hd.planningLine)
            && own.drawerBegin == relative(hd.drawerBegin) && own.drawerEnd == relative(hd.drawerEnd)
            && own.propertyCount == hd.propertyCount && own.bodyEnd == hd.bodyEnd - hd.line;
    };
    const auto putBack = [&] {
        if (part.bytes() == m_doc.bytes().sliced(begin, end - begin))
            return;
        OrgEdit edit;
        edit.add(begin, end - begin, part.bytes());
        apply(edit);
    };
    bool alone = takePart(); // else each step on the whole file, as setProperty() takes it
    QByteArray indent = m_editor.structureIndent(m_doc, m_heading);
    bool changedPart = false;
    for (const auto &[key, value] : properties) {
        // A new drawer is indented as the file's other drawers are: counted
        // again in the file once an earlier step took the drawer away.
        if (alone && changedPart && part.heading(0).drawerBegin < 0) {
            putBack();
            indent = m_editor.structureIndent(m_doc, m_heading);
            alone = takePart();
            changedPart = false;
        }
        if (!alone) {
            setProperty(key, value);
            continue;
        }
        const OrgEdit edit = propertyEdit(part, 0, key, value, indent);
        if (edit.isEmpty())
            continue;
        part = part.applied(edit);
        changedPart = true;
    }
    if (alone)
        putBack();
}

void EntryEditor::appendBody(const QString &text)
{
    const QByteArray body = OrgSanitizer::bodyText(text, m_doc.lineTerminator());
    if (body.trimmed().isEmpty())
        return;
    apply(m_editor.appendBody(m_doc, m_heading, QString::fromUtf8(body)));
}

void EntryEditor::syncRepeaterFromRecur(const QMap<QString, QString> &before, const QMap<QString, QString> &sent)
{
    // The drawer's RECUR keys when it holds a RECUR: they are the repetition.
    const QMap<QString, QString> wanted =
        property("RECUR").value_or(QString()).trimmed().isEmpty() ? sent : reportedRecurrence();
    const auto unit = OrgRecurrence::unitOf(wanted.value(QStringLiteral("RECUR")));
    if (!unit) {
        clearRepeaters();
        return;
    }
    if (changeIntervalOnly(before, wanted))
        return;
    const QString from = wanted.value(QStringLiteral("RECUR_FROM")).trimmed().toLower();
    const int interval = std::max(1, wanted.value(QStringLiteral("RECUR_INTERVAL")).trimmed().toInt());
    const QString day = wanted.value(QStringLiteral("RECUR_DAY"));
    const auto scheduled = planning(OrgPlanningKind::Scheduled);
    const auto deadline = planning(OrgPlanningKind::Deadline);

    OrgPlanningKind target = OrgPlanningKind::Scheduled;
    if (from == QLatin1String("deadline") || (!scheduled && deadline))
        target = OrgPlanningKind::Deadline;
    if (from == QLatin1String("scheduled"))
        target = OrgPlanningKind::Scheduled;
    if (*unit == OrgTimestamp::Unit::Hour) {
        // An hourly repeater needs a time of day (org refuses to repeat one
        // without): repeating from completion, the timed date that carried
        // the repeater keeps it rather than a SCHEDULED date without a time.
        const auto &ts = target == OrgPlanningKind::Scheduled ? scheduled : deadline;
        const OrgPlanningKind carrier = repeaterCarrier();
        const auto &carried = carrier == OrgPlanningKind::Scheduled ? scheduled : deadline;
        if (ts && !ts->time() && from == QLatin1String("completion") && carried && carried->repeater() && carried->time())
            target = carrier;
    }
    const auto &ts = target == OrgPlanningKind::Scheduled ? scheduled : deadline;
    const auto &other = target == OrgPlanningKind::Scheduled ? deadline : scheduled;
    if (!ts)
        return; // no date: the properties alone carry the repetition
    OrgTimestamp::Repeater rep;
    rep.mark = from == QLatin1String("completion") ? QByteArray(".+") : QByteArray("+");
    rep.value = interval;
    rep.unit = *unit;
    OrgTimestamp updated = ts->withRepeater(rep);
    checkRepeatable(updated);
    if (*unit == OrgTimestamp::Unit::Week) {
        if (const int wd = weekdayOf(day); wd > 0) {
            QDate d = updated.date();
            while (d.dayOfWeek() != wd)
                d = d.addDays(1);
            updated = updated.withDate(d);
        }
    }
    QList<QPair<OrgPlanningKind, QByteArray>> items;
    if (updated.format() != ts->format())
        items << qMakePair(target, updated.format());
    if (other && other->repeater())
        items << qMakePair(target == OrgPlanningKind::Scheduled ? OrgPlanningKind::Deadline : OrgPlanningKind::Scheduled,
                           other->withRepeater(std::nullopt).format());
    if (!items.isEmpty())
        apply(m_editor.setPlanning(m_doc, m_heading, items));
}

void EntryEditor::clearRepeaters()
{
    QList<QPair<OrgPlanningKind, QByteArray>> items;
    for (const OrgPlanningKind kind : {OrgPlanningKind::Scheduled, OrgPlanningKind::Deadline})
        if (const auto ts = planning(kind); ts && ts->repeater())
            items << qMakePair(kind, ts->withRepeater(std::nullopt).format());
    if (!items.isEmpty())
        apply(m_editor.setPlanning(m_doc, m_heading, items));
}

OrgPlanningKind EntryEditor::repeaterCarrier() const
{
    const auto scheduled = planning(OrgPlanningKind::Scheduled);
    return scheduled && scheduled->repeater() ? OrgPlanningKind::Scheduled : OrgPlanningKind::Deadline;
}

bool EntryEditor::changeIntervalOnly(const QMap<QString, QString> &before, const QMap<QString, QString> &wanted)
{
    const auto equal = [](const QString &a, const QString &b) {
        return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
    };
    const auto same = [&](const char *key, const QString &value) {
        return equal(before.value(QString::fromLatin1(key)), value);
    };
    const auto unit = OrgRecurrence::unitOf(wanted.value(QStringLiteral("RECUR")));
    if (!unit || OrgRecurrence::unitOf(before.value(QStringLiteral("RECUR"))) != unit
        || !same("RECUR_FROM", wanted.value(QStringLiteral("RECUR_FROM")))
        || !same("RECUR_DAY", wanted.value(QStringLiteral("RECUR_DAY"))))
        return false;
    // The repetition must be the one the repeater stands for, as a reply
    // reads it from there: else the properties say something else and the
    // repeater is written anew.
    const auto scheduled = planning(OrgPlanningKind::Scheduled);
    const auto deadline = planning(OrgPlanningKind::Deadline);
    const OrgPlanningKind carrier = repeaterCarrier();
    const auto &stamp = carrier == OrgPlanningKind::Scheduled ? scheduled : deadline;
    if (!stamp || !stamp->repeater() || stamp->repeater()->unit != *unit)
        return false;
    for (const auto &[key, value] : OrgRecurrence::fromRepeaters(scheduled ? scheduled->repeater() : std::nullopt,
                                                                 deadline ? deadline->repeater() : std::nullopt))
        if (key == QLatin1String("RECUR_FROM") && !same("RECUR_FROM", value))
            return false;
    // Only the number changes: the mark (`++`, `.+`), a habit's bound and
    // the other date's repeater stay as the user wrote them.
    const int interval = std::max(1, wanted.value(QStringLiteral("RECUR_INTERVAL")).trimmed().toInt());
    const OrgTimestamp updated = stamp->withRepeater(OrgRecurrence::withInterval(*stamp->repeater(), interval));
    checkRepeatable(updated);
    if (updated.format() != stamp->format())
        apply(m_editor.setPlanning(m_doc, m_heading, carrier, updated.format()));
    return true;
}

void EntryEditor::checkRepeatable(const OrgTimestamp &timestamp)
{
    // Org refuses to repeat an hourly repeater on a date without a time, so
    // none is written there: the entry could not be completed.
    const auto rep = timestamp.repeater();
    if (rep && rep->unit == OrgTimestamp::Unit::Hour && !timestamp.time())
        throw RequestError::invalid(
            QStringLiteral("Cannot repeat in %1 hour(s) because no hour has been set").arg(rep->value));
}

void EntryEditor::updateCookies()
{
    const auto cookies = m_doc.cookieRanges(m_heading);
    if (cookies.empty())
        return;
    int total = 0, done = 0;
    for (int child : m_doc.children(m_heading)) {
        const OrgHeading &c = m_doc.heading(child);
        if (c.keyword.isNull())
            continue;
        ++total;
        if (c.done)
            ++done;
    }
    for (int i = 0; i < int(cookies.size()); ++i) {
        const QString updated =
            QString::fromLatin1(StatisticsCookie::text(m_doc.view(cookies[size_t(i)]), done, total));
        apply(m_editor.setCookie(m_doc, m_heading, i, updated));
    }
}

void EntryEditor::updateParentCookies()
{
    const int parent = m_doc.heading(m_heading).parent;
    if (parent < 0)
        return;
    EntryEditor pe(m_doc, parent);
    pe.updateCookies();
    m_doc = pe.document();
}
