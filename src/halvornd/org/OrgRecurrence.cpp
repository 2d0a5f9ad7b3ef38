#include "halvornd/org/OrgRecurrence.h"

QString OrgRecurrence::frequencyWord(OrgTimestamp::Unit unit)
{
    switch (unit) {
    case OrgTimestamp::Unit::Hour:
        return QStringLiteral("hourly");
    case OrgTimestamp::Unit::Day:
        return QStringLiteral("daily");
    case OrgTimestamp::Unit::Week:
        return QStringLiteral("weekly");
    case OrgTimestamp::Unit::Month:
        return QStringLiteral("monthly");
    case OrgTimestamp::Unit::Year:
        return QStringLiteral("yearly");
    }
    return QStringLiteral("daily");
}

std::optional<OrgTimestamp::Unit> OrgRecurrence::unitOf(const QString &recur)
{
    const QString r = recur.trimmed().toLower();
    for (const OrgTimestamp::Unit unit : {OrgTimestamp::Unit::Hour, OrgTimestamp::Unit::Day, OrgTimestamp::Unit::Week,
                                          OrgTimestamp::Unit::Month, OrgTimestamp::Unit::Year}) {
        const QString word = frequencyWord(unit);
        // "daily" names the day; the others drop "ly".
        const QString noun = unit == OrgTimestamp::Unit::Day ? QStringLiteral("day") : word.chopped(2);
        if (r == word || r == noun || r == QString(QLatin1Char(char(unit))))
            return unit;
    }
    return std::nullopt;
}

QList<QPair<QString, QString>> OrgRecurrence::fromRepeaters(const std::optional<OrgTimestamp::Repeater> &scheduled,
                                                            const std::optional<OrgTimestamp::Repeater> &deadline)
{
    const auto &rep = scheduled ? scheduled : deadline;
    if (!rep)
        return {};
    QList<QPair<QString, QString>> props{
        {QStringLiteral("RECUR"), frequencyWord(rep->unit)},
        {QStringLiteral("RECUR_FROM"), rep->mark == ".+" ? QStringLiteral("completion")
                                       : scheduled       ? QStringLiteral("scheduled")
                                                         : QStringLiteral("deadline")}};
    if (rep->value > 1)
        props.append({QStringLiteral("RECUR_INTERVAL"), QString::number(rep->value)});
    return props;
}
