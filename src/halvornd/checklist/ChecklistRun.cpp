/*
 * Reads a runs file into ChecklistRun values and renders them as JSON. parseAll walks the level-1
 * headings, takes the drawer fields of those with a session id, and hands the lines below to the
 * line parser, which extracts each item and notes where its parts sit. Those positions are shifted
 * from line to document offsets so that edits can later replace a mark, stamp or value in place;
 * they hold just for the document that was parsed. Nesting is rebuilt from indentation, and the
 * counts behind the progress figure look at items without children.
 */
#include "halvornd/checklist/ChecklistRun.h"

#include "halvornd/checklist/ChecklistParser.h"
#include "halvornd/org/OrgDates.h"
#include "halvornd/org/OrgDocument.h"
#include "halvornd/org/OrgTimestamp.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <vector>

namespace {

// An unset time becomes an empty string, so the time keys are present in a reply either way.
QString replyOrEmpty(const std::optional<qint64> &t)
{
    return t ? OrgDates::replyForm(*t) : QString();
}

// Reads one checkbox line of a run; byte offsets are relative to the line.
bool parseLine(const QByteArray &line, ChecklistRun::Item *item, int *indent)
{
    // Works left to right, and from the link on p stands just past the last part accepted. False
    // means the line is no item; the item may be partly filled by then, so callers pass a fresh
    // one and drop it on failure. Indentation counts blanks, not tabs.
    qsizetype i = 0;
    while (i < line.size() && line[i] == ' ')
        ++i;
    *indent = int(i);
    // The mark with its brackets and following blank, `- [X] `, takes six bytes; the size test has
    // to precede the indexing of bytes 4 and 5.
    if (!line.mid(i).startsWith("- [") || i + 6 > line.size() || line[i + 4] != ']' || line[i + 5] != ' ')
        return false;
    // Org's partial mark `[-]` is not accepted, so a line carrying it is not read as an item.
    const char mark = line[i + 3];
    if (mark != ' ' && mark != 'X' && mark != 'x')
        return false;
    item->completed = mark != ' ';
    item->checkOffset = i + 3;
    qsizetype p = i + 6;
    if (!line.mid(p).startsWith("[[id:"))
        return false;
    // The id ends at the first `][` and the title at the first `]]` after it, so a title must not
    // contain `]]`.
    const qsizetype idEnd = line.indexOf("][", p + 5);
    const qsizetype titleEnd = idEnd < 0 ? -1 : line.indexOf("]]", idEnd + 2);
    if (idEnd < 0 || titleEnd < 0)
        return false;
    item->itemId = QString::fromUtf8(line.mid(p + 5, idEnd - p - 5));
    item->title = QString::fromUtf8(line.mid(idEnd + 2, titleEnd - idEnd - 2));
    p = titleEnd + 2;
    item->linkEnd = p;
    // Finds c after at least one blank, or gives -1. It leaves p alone, so ranges built from p
    // include the leading blanks and removing a part takes its blanks along.
    auto blanksThen = [&](char c) {
        qsizetype q = p;
        while (q < line.size() && line[q] == ' ')
            ++q;
        return (q > p && q < line.size() && line[q] == c) ? q : -1;
    };
    if (const qsizetype q = blanksThen('['); q >= 0) {
        const qsizetype close = line.indexOf(']', q);
        if (close > q) {
            // When the brackets hold no timestamp, p stays at the end of the link. The token loop
            // then meets `[` instead of `{`, so no value or outcome is read either.
            if (const auto stamp = OrgTimestamp::parse(line.mid(q, close - q + 1))) {
                // A stamp without a time counts as local midnight.
                item->completedAt = OrgDates::localToEpoch(stamp->date(), stamp->time().value_or(QTime(0, 0)));
                // With the link ending at 30, ` [2026-03-06 Fri 16:05]` closes at 52, giving start
                // 30 and length 23.
                item->stamp = OrgRange{p, close + 1 - p};
                p = close + 1;
            }
        }
    }
    // Reads up to two tokens, in either order; one with an unknown key is passed over but uses up
    // a turn.
    for (int token = 0; token < 2; ++token) {
        const qsizetype q = blanksThen('{');
        if (q < 0)
            break;
        const qsizetype close = line.indexOf('}', q);
        if (close < 0)
            break;
        const QString body = QString::fromUtf8(line.mid(q + 1, close - q - 1));
        // Splitting at the first colon lets the value hold more of them: `{value: 10:30}` gives
        // "10:30". `{value:}` gives an empty value, which differs from having none.
        const qsizetype colon = body.indexOf(u':');
        if (colon < 0)
            break;
        const QString key = body.left(colon).trimmed();
        const QString value = body.mid(colon + 1).trimmed();
        if (key == QLatin1String("value")) {
            item->value = value;
            item->valueToken = OrgRange{p, close + 1 - p};
        } else if (key == QLatin1String("outcome")) {
            item->outcomeId = value;
        }
        p = close + 1;
    }
    return true;
}

} // namespace

// With duplicate ids the first item wins; -1 means not found.
int ChecklistRun::indexOf(const QString &itemId) const
{
    for (int i = 0; i < items.size(); ++i)
        if (items.at(i).itemId == itemId)
            return i;
    return -1;
}

// Items with children act as groups, so their own boxes are ignored here and in completedCount. A
// parent with two children, one of them checked, gives 2 checkable, 1 completed and a progress of
// 0.5.
int ChecklistRun::checkableCount() const
{
    int n = 0;
    for (const Item &i : items)
        if (!i.hasChildren)
            ++n;
    return n;
}

int ChecklistRun::completedCount() const
{
    int n = 0;
    for (const Item &i : items)
        if (!i.hasChildren && i.completed)
            ++n;
    return n;
}

double ChecklistRun::progress() const
{
    const int total = checkableCount();
    return total == 0 ? 0.0 : double(completedCount()) / double(total);
}

std::optional<qint64> ChecklistRun::epochOf(const QString &timestamp)
{
    const auto stamp = OrgTimestamp::parse(timestamp.toUtf8());
    if (!stamp)
        return std::nullopt;
    return OrgDates::localToEpoch(stamp->date(), stamp->time().value_or(QTime(0, 0)));
}

QJsonValue ChecklistRun::valueJson(const QString &text)
{
    // Eighteen digits fit a qint64 whatever they are; longer numbers stay text. Leading zeros are
    // lost, so "007" becomes 7.
    static const QRegularExpression whole(QStringLiteral(R"(^-?\d{1,18}$)"));
    if (whole.match(text).hasMatch())
        return QJsonValue(text.toLongLong());
    return text;
}

QJsonObject ChecklistRun::sessionJson() const
{
    QJsonArray list;
    for (const Item &i : items) {
        QJsonObject o{
            {QStringLiteral("item_id"), i.itemId},
            {QStringLiteral("title"), i.title},
            {QStringLiteral("level"), i.level},
            {QStringLiteral("completed"), i.completed},
            {QStringLiteral("completed_at"), i.completed ? replyOrEmpty(i.completedAt) : QString()},
        };
        // Parent, value and outcome keys are left out when there is nothing to report, unlike
        // completed_at, which is empty for an unchecked item even if its line still carries a
        // stamp.
        if (!i.parentId.isEmpty())
            o.insert(QStringLiteral("parent_id"), i.parentId);
        if (i.value)
            o.insert(QStringLiteral("cached_value"), valueJson(*i.value));
        if (i.outcomeId)
            o.insert(QStringLiteral("outcome_id"), *i.outcomeId);
        list.append(o);
    }
    return QJsonObject{
        {QStringLiteral("session_id"), sessionId},
        {QStringLiteral("checklist_id"), checklistId},
        {QStringLiteral("checklist_slug"), slug},
        {QStringLiteral("started_at"), replyOrEmpty(started)},
        {QStringLiteral("completed_at"), replyOrEmpty(completed)},
        {QStringLiteral("progress"), progress()},
        {QStringLiteral("completed_count"), completedCount()},
        {QStringLiteral("total_count"), checkableCount()},
        {QStringLiteral("items"), list},
        {QStringLiteral("file"), file},
        {QStringLiteral("archived"), archived},
    };
}

QJsonObject ChecklistRun::historyJson() const
{
    // Whole minutes, rounded down: 16:05:00 to 16:47:59 gives 42. A missing time, or an end not
    // after the start, gives 0.
    qint64 minutes = 0;
    if (started && completed && *completed > *started)
        minutes = (*completed - *started) / 60;
    return QJsonObject{
        {QStringLiteral("session_id"), sessionId},
        {QStringLiteral("started_at"), replyOrEmpty(started)},
        {QStringLiteral("completed_at"), replyOrEmpty(completed)},
        {QStringLiteral("duration_minutes"), minutes},
        {QStringLiteral("completion_rate"), progress()},
        {QStringLiteral("archived"), archived},
    };
}

QList<ChecklistRun> ChecklistRun::parseAll(const OrgDocument &doc, const QString &slug, const QString &path)
{
    QList<ChecklistRun> runs;
    for (int h = 0; h < doc.headingCount(); ++h) {
        const OrgHeading &hd = doc.heading(h);
        if (hd.level != 1)
            continue;
        const auto sessionId = doc.propertyValue(h, "SESSION_ID");
        if (!sessionId || sessionId->isEmpty())
            continue;
        ChecklistRun run;
        run.sessionId = *sessionId;
        run.checklistId = doc.propertyValue(h, "CHECKLIST_ID").value_or(QString());
        run.slug = slug;
        run.file = path;
        run.heading = h;
        run.drawerEnd = hd.drawerEnd;
        // The property itself is fetched, not just its value, because its line is where a
        // COMPLETED line is later inserted. That line is kept even if the timestamp cannot be
        // read.
        if (const OrgProperty *p = doc.property(h, "STARTED")) {
            run.startedLine = p->line;
            run.started = epochOf(doc.string(p->value));
        }
        // An empty or unreadable COMPLETED leaves the field unset, so the run still counts as
        // active.
        if (const auto c = doc.propertyValue(h, "COMPLETED"); c && !c->isEmpty())
            run.completed = epochOf(*c);
        run.archived = ChecklistParser::isTrue(doc.propertyValue(h, "ARCHIVED").value_or(QString()));
        // Checkbox lines anywhere in the run's subtree, nesting by indentation.
        std::vector<std::pair<int, int>> open; // (indent, item index)
        // Deeper headings are stepped over, but the checkbox lines beneath them belong to this
        // run.
        for (int line = hd.bodyBegin; line < hd.subtreeEnd; ++line) {
            if (doc.headingAtLine(line) >= 0)
                continue;
            Item item;
            int indent = 0;
            const QByteArrayView text = doc.lineText(line);
            if (!parseLine(text.toByteArray(), &item, &indent))
                continue;
            // The line text is a view into the document's bytes, so the pointer difference is the
            // line's offset. Null ranges are not shifted, which keeps them recognizable as absent.
            const qsizetype base = text.data() - doc.bytes().constData();
            item.checkOffset += base;
            item.linkEnd += base;
            if (!item.stamp.isNull())
                item.stamp.start += base;
            if (!item.valueToken.isNull())
                item.valueToken.start += base;
            // The stack holds the chain of possible parents. Dropping entries with the same or
            // deeper indentation leaves the nearest shallower item on top: for indents 0, 2, 2, 0
            // both middle items get the first as parent and the last gets none.
            while (!open.empty() && open.back().first >= indent)
                open.pop_back();
            // Indents 0, 2 and 4 give levels 1, 2 and 3; an odd 3 rounds down to level 2.
            item.level = 1 + indent / 2;
            if (!open.empty()) {
                item.parentId = run.items.at(open.back().second).itemId;
                run.items[open.back().second].hasChildren = true;
            }
            // Taken before the append, so the size equals the index this item is about to get. An
            // index survives the list growing, where a pointer might not.
            open.emplace_back(indent, int(run.items.size()));
            run.items.append(item);
        }
        runs.append(run);
    }
    return runs;
}
