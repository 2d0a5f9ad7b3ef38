#include "halvornd/org/OrgPlanningLine.h"

#include "halvornd/org/OrgChars.h"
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


} // namespace

OrgEdit OrgPlanningLine::set(const OrgDocument &doc, int h, const QList<QPair<OrgPlanningKind, QByteArray>> &items,
                             const QByteArray &newLineIndent)
{
    OrgEdit edit;
    const OrgHeading &hd = doc.heading(h);
    // The last request for a kind wins.
    std::optional<QByteArray> wanted[3];
    QList<OrgPlanningKind> order;
    for (const auto &item : items) {
        if (!wanted[int(item.first)])
            order << item.first;
        wanted[int(item.first)] = item.second;
    }

    if (hd.planningLine < 0) {
        QByteArray line = newLineIndent;
        bool any = false;
        for (OrgPlanningKind kind : {OrgPlanningKind::Closed, OrgPlanningKind::Deadline, OrgPlanningKind::Scheduled}) {
            const auto &w = wanted[int(kind)];
            if (!w || w->isEmpty())
                continue;
            if (any)
                line += ' ';
            line += planningWord(kind);
            line += ' ';
            line += *w;
            any = true;
        }
        if (any)
            OrgLines::insertLines(edit, doc, hd.line + 1, {line});
        return edit;
    }

    const OrgLine &pl = doc.lines()[size_t(hd.planningLine)];
    const char *s = doc.bytes().constData();
    // Does anything stay on the line?
    bool keepsSomething = false;
    for (int k = 0; k < 3; ++k) {
        const bool present = !hd.planning[k].item.isNull();
        if ((present && !(wanted[k] && wanted[k]->isEmpty())) || (!present && wanted[k] && !wanted[k]->isEmpty()))
            keepsSomething = true;
    }
    if (!keepsSomething) {
        // Only remove the line when nothing but the items and blanks is on it.
        std::vector<bool> covered(size_t(pl.length), false);
        for (const auto &it : hd.planning)
            if (!it.item.isNull())
                for (qsizetype i = it.item.start; i < it.item.end(); ++i)
                    covered[size_t(i - pl.start)] = true;
        bool onlyItems = true;
        for (qsizetype i = 0; i < pl.length; ++i)
            if (!covered[size_t(i)] && !isBlank(s[pl.start + i]))
                onlyItems = false;
        if (onlyItems) {
            OrgLines::removeLines(edit, doc, hd.planningLine, hd.planningLine + 1);
            return edit;
        }
    }

    const qsizetype lineEnd = OrgLines::trimmedEnd(doc, hd.planningLine, pl.start);
    // Every existing item goes and new ones come: they take the place of the old ones.
    bool keepsOld = false;
    qsizetype firstItem = -1;
    qsizetype lastItem = -1;
    for (int k = 0; k < 3; ++k) {
        const OrgPlanningItem &it = hd.planning[k];
        if (it.item.isNull())
            continue;
        if (!(wanted[k] && wanted[k]->isEmpty()))
            keepsOld = true;
        if (firstItem < 0 || it.item.start < firstItem)
            firstItem = it.item.start;
        lastItem = std::max(lastItem, it.item.end());
    }
    if (!keepsOld && firstItem >= 0 && lastItem == lineEnd) {
        QByteArray items;
        for (OrgPlanningKind kind : order) {
            const int k = int(kind);
            if (!wanted[k] || wanted[k]->isEmpty())
                continue;
            if (!items.isEmpty())
                items += ' ';
            items += QByteArray(planningWord(kind)) + ' ' + *wanted[k];
        }
        edit.add(firstItem, lineEnd - firstItem, items);
        return edit;
    }
    for (int k = 0; k < 3; ++k) {
        const OrgPlanningItem &it = hd.planning[k];
        if (it.item.isNull() || !wanted[k])
            continue;
        if (!wanted[k]->isEmpty()) {
            if (doc.view(it.timestamp) != *wanted[k])
                edit.add(it.timestamp.start, it.timestamp.length, *wanted[k]);
            continue;
        }
        // Remove the item with the blanks after it; the last item on the
        // line takes the blanks before it instead.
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
    for (OrgPlanningKind kind : order) {
        const int k = int(kind);
        if (!hd.planning[k].item.isNull() || !wanted[k] || wanted[k]->isEmpty())
            continue;
        edit.add(lineEnd, 0, QByteArray(" ") + planningWord(kind) + ' ' + *wanted[k]);
    }
    return edit;
}

