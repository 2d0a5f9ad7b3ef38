/*
 * Parses calendar text with libical and copies summary, UID and start out of the first event or
 * to-do, so the result outlives the parsed tree.
 */
#include "references/ICalendarReader.h"

#include <libical/ical.h>

#include <memory>

namespace {
struct IcalComponentFree {
    void operator()(icalcomponent *component) const { icalcomponent_free(component); }
};

QString icalText(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// Tries events before to-dos, so an event wins even when a to-do comes first. The root is tested
// itself, because the text may be a bare item without a calendar around it.
icalcomponent *firstItemOf(icalcomponent *root)
{
    for (const icalcomponent_kind kind : {ICAL_VEVENT_COMPONENT, ICAL_VTODO_COMPONENT}) {
        if (icalcomponent_isa(root) == kind)
            return root;
        if (icalcomponent *inner = icalcomponent_get_first_component(root, kind))
            return inner;
    }
    return nullptr;
}
} // namespace

QString ICalendarItem::startDateTag() const
{
    if (startValue.size() < 8)
        return {};
    const QString digits = startValue.left(8);
    // Any non-digit among the first eight characters gives an empty tag; "20240301T093000" gives
    // "2024-03-01".
    for (const QChar c : digits) {
        if (!c.isDigit())
            return {};
    }
    return digits.left(4) + QLatin1Char('-') + digits.mid(4, 2) + QLatin1Char('-') + digits.mid(6, 2);
}

std::optional<ICalendarItem> ICalendarReader::read(const QByteArray &text)
{
    if (text.trimmed().isEmpty())
        return std::nullopt;
    // Owns the whole tree and frees it on every return; the item found below points into it.
    const std::unique_ptr<icalcomponent, IcalComponentFree> root(icalparser_parse_string(text.constData()));
    if (!root)
        return std::nullopt;
    icalcomponent *item = firstItemOf(root.get());
    if (!item)
        return std::nullopt;
    ICalendarItem result;
    // A missing property leaves its field empty.
    if (icalproperty *summary = icalcomponent_get_first_property(item, ICAL_SUMMARY_PROPERTY))
        result.summary = icalText(icalproperty_get_summary(summary));
    if (icalproperty *uid = icalcomponent_get_first_property(item, ICAL_UID_PROPERTY))
        result.uid = icalText(icalproperty_get_uid(uid));
    if (icalproperty *start = icalcomponent_get_first_property(item, ICAL_DTSTART_PROPERTY))
        result.startValue = icalText(icalproperty_get_value_as_string(start));
    return result;
}
