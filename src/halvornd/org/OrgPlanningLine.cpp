#include "halvornd/org/OrgPlanningLine.h"

#include "orgtext/OrgChars.h"
#include "halvornd/org/OrgLines.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

using OrgChars::isBlank;

const char *planningWord(OrgPlanningKind kind)
{
    switch (kind) {
    case OrgPlanningKind::Closed:
        return "CLOSED:";
    case OrgPlanningKind::Deadline:
        return "DEADLINE:";
    case OrgPlanningKind::Scheduled:
        return "SCHEDULED:";
    }
    return "";
}


// What a change asks of each kind: nothing (no value), removal (an empty
// one) or a timestamp; the kinds in the order first asked for.
struct PlanningWanted
{
    std::optional<QByteArray> wanted[3];
    QList<OrgPlanningKind> order;

    bool removes(int k) const { return wanted[k] && wanted[k]->isEmpty(); }
    bool sets(int k) const { return wanted[k] && !wanted[k]->isEmpty(); }
    // `KIND: <timestamp>` for every kind set, in `kinds` order, between blanks.
    QByteArray itemsText(const QList<OrgPlanningKind> &kinds) const
    {
        QByteArray text;
        for (OrgPlanningKind kind : kinds) {
            const int k = int(kind);
            if (!sets(k))
                continue;
            if (!text.isEmpty())
                text += ' ';
            text += QByteArray(planningWord(kind)) + ' ' + *wanted[k];
        }
        return text;
    }
};

PlanningWanted planningWanted(const QList<QPair<OrgPlanningKind, QByteArray>> &items)
{
    // The last request for a kind wins.
    PlanningWanted w;
    for (const auto &item : items) {
        if (!w.wanted[int(item.first)])
            w.order << item.first;
        w.wanted[int(item.first)] = item.second;
    }
    return w;
}

// Whether any item stays on the heading's planning line or comes onto it.
bool planningKeepsSomething(const OrgHeading &hd, const PlanningWanted &w)
{
    bool keepsSomething = false;
    for (int k = 0; k < 3; ++k) {
        const bool present = !hd.planning[k].item.isNull();
        if ((present && !w.removes(k)) || (!present && w.sets(k)))
            keepsSomething = true;
    }
    return keepsSomething;
}

// Whether the planning line holds nothing but its items and blanks.
bool planningLineHoldsOnlyItems(const OrgDocument &doc, const OrgHeading &hd)
{
    const OrgLine &pl = doc.lines()[size_t(hd.planningLine)];
    const char *s = doc.bytes().constData();
    std::vector<bool> covered(size_t(pl.length), false);
    for (const auto &it : hd.planning)
        if (!it.item.isNull())
            for (qsizetype i = it.item.start; i < it.item.end(); ++i)
                covered[size_t(i - pl.start)] = true;
    bool onlyItems = true;
    for (qsizetype i = 0; i < pl.length; ++i)
        if (!covered[size_t(i)] && !isBlank(s[pl.start + i]))
            onlyItems = false;
    return onlyItems;
}

// When every existing item goes and the items end the line: the splice
// that puts the new items in their place; none otherwise.
std::optional<OrgSplice> planningItemsReplaced(const OrgHeading &hd, const PlanningWanted &w, qsizetype lineEnd)
{
    bool keepsOld = false;
    qsizetype firstItem = -1;
    qsizetype lastItem = -1;
    for (int k = 0; k < 3; ++k) {
        const OrgPlanningItem &it = hd.planning[k];
        if (it.item.isNull())
            continue;
        if (!w.removes(k))
            keepsOld = true;
        if (firstItem < 0 || it.item.start < firstItem)
            firstItem = it.item.start;
        lastItem = std::max(lastItem, it.item.end());
    }
    if (keepsOld || firstItem < 0 || lastItem != lineEnd)
        return std::nullopt;
    return OrgSplice{firstItem, lineEnd - firstItem, w.itemsText(w.order)};
}

// Each existing item asked for: its timestamp replaced, or the item removed
// with the blanks after it (the last item on the line takes the blanks
// before it instead).
void editPlanningItems(OrgEdit &edit, const OrgDocument &doc, const OrgHeading &hd, const PlanningWanted &w,
                       qsizetype lineEnd)
{
    const OrgLine &pl = doc.lines()[size_t(hd.planningLine)];
    const char *s = doc.bytes().constData();
    for (int k = 0; k < 3; ++k) {
        const OrgPlanningItem &it = hd.planning[k];
        if (it.item.isNull() || !w.wanted[k])
            continue;
        if (!w.wanted[k]->isEmpty()) {
            if (doc.view(it.timestamp) != *w.wanted[k])
                edit.add(it.timestamp.start, it.timestamp.length, *w.wanted[k]);
            continue;
        }
        qsizetype from = it.item.start;
        qsizetype to = it.item.end();
        while (to < pl.contentEnd() && isBlank(s[to]))
            ++to;
        if (to >= lineEnd) {
            to = it.item.end();
            while (from > pl.start && isBlank(s[from - 1]))
                --from;
            if (from == pl.start) // the only text: keep the indentation
                while (from < it.item.start && isBlank(s[from]))
                    ++from;
        }
        edit.add(from, to - from, QByteArray());
    }
}

} // namespace

OrgEdit OrgPlanningLine::set(const OrgDocument &doc, int h, const QList<QPair<OrgPlanningKind, QByteArray>> &items,
                             const QByteArray &newLineIndent)
{
    OrgEdit edit;
    const OrgHeading &hd = doc.heading(h);
    const PlanningWanted w = planningWanted(items);

    if (hd.planningLine < 0) {
        const QByteArray line = w.itemsText({OrgPlanningKind::Closed, OrgPlanningKind::Deadline, OrgPlanningKind::Scheduled});
        if (!line.isEmpty())
            OrgLines::insertLines(edit, doc, hd.line + 1, {newLineIndent + line});
        return edit;
    }

    // Only remove the line when nothing but the items and blanks is on it.
    if (!planningKeepsSomething(hd, w) && planningLineHoldsOnlyItems(doc, hd)) {
        OrgLines::removeLines(edit, doc, hd.planningLine, hd.planningLine + 1);
        return edit;
    }

    const OrgLine &pl = doc.lines()[size_t(hd.planningLine)];
    const qsizetype lineEnd = OrgLines::trimmedEnd(doc, hd.planningLine, pl.start);
    // Every existing item goes and new ones come: they take the place of the old ones.
    if (const auto replaced = planningItemsReplaced(hd, w, lineEnd)) {
        edit.add(replaced->offset, replaced->removed, replaced->inserted);
        return edit;
    }
    editPlanningItems(edit, doc, hd, w, lineEnd);
    for (OrgPlanningKind kind : w.order) {
        const int k = int(kind);
        if (!hd.planning[k].item.isNull() || !w.sets(k))
            continue;
        edit.add(lineEnd, 0, QByteArray(" ") + planningWord(kind) + ' ' + *w.wanted[k]);
    }
    return edit;
}
