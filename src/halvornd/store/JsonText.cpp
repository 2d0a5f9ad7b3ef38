#include "halvornd/store/JsonText.h"

#include "platform/JsonString.h"

#include <QVarLengthArray>

#include <algorithm>
#include <numeric>

void JsonText::string(QByteArray &out, QStringView text)
{
    JsonString::append(out, text);
}

void JsonText::stringArray(QByteArray &out, const QStringList &list)
{
    out += '[';
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            out += ',';
        string(out, list.at(i));
    }
    out += ']';
}

void JsonText::stringObject(QByteArray &out, const QList<QPair<QString, QString>> &members)
{
    // Sorted through their positions, so the members are not copied; a
    // drawer of a few members by insertion, which allocates nothing.
    QVarLengthArray<qsizetype, 32> order(members.size());
    std::iota(order.begin(), order.end(), 0);
    const auto before = [&members](qsizetype a, qsizetype b) { return members.at(a).first < members.at(b).first; };
    if (order.size() > 32) {
        std::stable_sort(order.begin(), order.end(), before);
    } else {
        for (qsizetype i = 1; i < order.size(); ++i)
            for (qsizetype j = i; j > 0 && before(order[j], order[j - 1]); --j)
                std::swap(order[j], order[j - 1]);
    }
    out += '{';
    bool first = true;
    for (qsizetype i = 0; i < order.size(); ++i) {
        const auto &member = members.at(order[i]);
        if (i + 1 < order.size() && members.at(order[i + 1]).first == member.first)
            continue; // a later value of the same key replaces this one
        if (!first)
            out += ',';
        first = false;
        string(out, member.first);
        out += ':';
        string(out, member.second);
    }
    out += '}';
}
