#include "bridge/CalendarProvider.h"

#include "bridge/BridgeConfig.h"
#include "bridge/DateFormatters.h"
#include "bridge/FolderAccess.h"
#include "bridge/IcalTime.h"
#include "bridge/IcsFolderStore.h"
#include "bridge/ParamReader.h"

#include <QJsonArray>
#include <QUrl>

namespace {
const QString kModule = QStringLiteral("calendar");
// Ranges beyond this many days are refused instead of overflowing dates.
constexpr qint64 maxRangeDays = 36600;

QString textOf(icalcomponent *component, icalproperty_kind kind, bool *present = nullptr)
{
    icalproperty *property = icalcomponent_get_first_property(component, kind);
    if (present)
        *present = property != nullptr;
    if (!property)
        return {};
    const char *text = icalproperty_get_value_as_string(property);
    if (kind == ICAL_DESCRIPTION_PROPERTY || kind == ICAL_LOCATION_PROPERTY || kind == ICAL_SUMMARY_PROPERTY) {
        // Text values come back unescaped from the typed getters.
        switch (kind) {
        case ICAL_DESCRIPTION_PROPERTY: text = icalproperty_get_description(property); break;
        case ICAL_LOCATION_PROPERTY: text = icalproperty_get_location(property); break;
        default: text = icalproperty_get_summary(property); break;
        }
    }
    return QString::fromUtf8(text ? text : "");
}

QString attendeeStatus(icalproperty *attendee)
{
    icalparameter *partstat = icalproperty_get_first_parameter(attendee, ICAL_PARTSTAT_PARAMETER);
    switch (partstat ? icalparameter_get_partstat(partstat) : ICAL_PARTSTAT_NONE) {
    case ICAL_PARTSTAT_NEEDSACTION: return QStringLiteral("pending");
    case ICAL_PARTSTAT_ACCEPTED: return QStringLiteral("accepted");
    case ICAL_PARTSTAT_DECLINED: return QStringLiteral("declined");
    case ICAL_PARTSTAT_TENTATIVE: return QStringLiteral("tentative");
    default: return QStringLiteral("unknown");
    }
}

QJsonObject attendeeToDict(icalproperty *attendee, const QStringList &userEmails)
{
    const QString uri = QString::fromUtf8(icalproperty_get_attendee(attendee));
    icalparameter *cn = icalproperty_get_first_parameter(attendee, ICAL_CN_PARAMETER);
    const QString name = cn ? QString::fromUtf8(icalparameter_get_cn(cn)) : QString();
    QString email = uri;
    if (email.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive))
        email = email.mid(7);
    return QJsonObject{{QStringLiteral("name"), name.isEmpty() ? uri : name},
                       {QStringLiteral("is_organizer"), userEmails.contains(email.trimmed().toLower())},
                       {QStringLiteral("status"), attendeeStatus(attendee)}};
}
}

QJsonObject CalendarProvider::eventToDict(const EventOccurrence &occurrence, const QStringList &userEmails)
{
    icalcomponent *component = occurrence.item.component;
    QJsonObject record{
        {QStringLiteral("id"), occurrence.item.uid},
        {QStringLiteral("title"), textOf(component, ICAL_SUMMARY_PROPERTY)},
        {QStringLiteral("calendar"), occurrence.item.collection->title},
        {QStringLiteral("calendar_id"), occurrence.item.collection->id},
        {QStringLiteral("start"), DateFormatters::iso8601(occurrence.start)},
        {QStringLiteral("end"), DateFormatters::iso8601(occurrence.end)},
        {QStringLiteral("is_all_day"), occurrence.allDay},
        {QStringLiteral("has_recurrence"), occurrence.recurring},
    };
    bool present = false;
    const QString notes = textOf(component, ICAL_DESCRIPTION_PROPERTY, &present);
    if (present)
        record.insert(QStringLiteral("notes"), notes);
    const QString location = textOf(component, ICAL_LOCATION_PROPERTY, &present);
    if (present)
        record.insert(QStringLiteral("location"), location);
    const QString url = textOf(component, ICAL_URL_PROPERTY, &present);
    if (present)
        record.insert(QStringLiteral("url"), url);
    QJsonArray attendees;
    for (icalproperty *p = icalcomponent_get_first_property(component, ICAL_ATTENDEE_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_ATTENDEE_PROPERTY))
        attendees.append(attendeeToDict(p, userEmails));
    if (!attendees.isEmpty())
        record.insert(QStringLiteral("attendees"), attendees);
    if (icalcomponent_get_first_property(component, ICAL_STATUS_PROPERTY)) {
        switch (icalcomponent_get_status(component)) {
        case ICAL_STATUS_CONFIRMED: record.insert(QStringLiteral("status"), QStringLiteral("confirmed")); break;
        case ICAL_STATUS_TENTATIVE: record.insert(QStringLiteral("status"), QStringLiteral("tentative")); break;
        case ICAL_STATUS_CANCELLED: record.insert(QStringLiteral("status"), QStringLiteral("cancelled")); break;
        default: break;
        }
    }
    return record;
}

BridgeResponse CalendarProvider::handle(const QString &cmd, const std::optional<QJsonObject> &params) const
{
    const BridgeConfig config = BridgeConfig::load();
    if (FolderAccess::status(config.calendarsRoot) != FolderAccess::Authorized)
        return BridgeResponse::failure(kModule, QStringLiteral("Calendar access denied"));

    const IcsFolderStore store(config.calendarsRoot, ICAL_VEVENT_COMPONENT, config.defaultCalendar);
    const ParamReader reader(params);
    if (cmd == QLatin1String("calendars"))
        return getCalendars(store);
    if (cmd == QLatin1String("today"))
        return getEvents(store, 0, 0, std::nullopt, config.userEmails);
    if (cmd == QLatin1String("upcoming"))
        return getEvents(store, reader.integer(QStringLiteral("days")).value_or(7), 0, std::nullopt, config.userEmails);
    if (cmd == QLatin1String("events"))
        return getEvents(store, reader.integer(QStringLiteral("days_ahead")).value_or(7),
                         reader.integer(QStringLiteral("days_back")).value_or(0),
                         reader.string(QStringLiteral("calendar")), config.userEmails);
    if (cmd == QLatin1String("get") || cmd == QLatin1String("delete")) {
        const auto id = reader.string(QStringLiteral("id"));
        if (!id)
            return BridgeResponse::failure(kModule, QStringLiteral("id parameter required"));
        return cmd == QLatin1String("get") ? getEvent(store, *id, config.userEmails) : deleteEvent(store, *id);
    }
    if (cmd == QLatin1String("create"))
        return createEvent(store, reader, config.userEmails);
    return BridgeResponse::failure(kModule, QStringLiteral("Unknown command: ") + cmd);
}

BridgeResponse CalendarProvider::getCalendars(const IcsFolderStore &store) const
{
    const PimCollection *fallback = store.defaultCollection();
    QJsonArray calendars;
    for (const PimCollection &collection : store.collections()) {
        calendars.append(QJsonObject{
            {QStringLiteral("id"), collection.id},
            {QStringLiteral("title"), collection.title},
            {QStringLiteral("color"), collection.color.isEmpty() ? QStringLiteral("#888888") : collection.color},
            {QStringLiteral("is_default"), fallback && fallback->id == collection.id},
            {QStringLiteral("is_subscribed"), false},
            {QStringLiteral("is_immutable"), !collection.writable},
        });
    }
    return BridgeResponse::ok(kModule, QJsonObject{{QStringLiteral("calendars"), calendars},
                                                  {QStringLiteral("count"), calendars.size()}});
}

BridgeResponse CalendarProvider::getEvents(const IcsFolderStore &store, qint64 daysAhead, qint64 daysBack,
                                           const std::optional<QString> &calendarName,
                                           const QStringList &userEmails) const
{
    if (daysAhead > maxRangeDays || daysAhead < -maxRangeDays || daysBack > maxRangeDays || daysBack < -maxRangeDays)
        return BridgeResponse::failure(kModule, QStringLiteral("Date range out of bounds"));
    const QDate today = QDate::currentDate();
    const QDateTime rangeStart(today.addDays(-daysBack), QTime(0, 0));
    const QDateTime rangeEnd(today.addDays(daysAhead + 1), QTime(0, 0));

    QList<const PimCollection *> searched;
    if (calendarName)
        if (const PimCollection *match = PimCollection::findByTitle(store.collections(), *calendarName))
            searched.append(match);
    if (searched.isEmpty())
        for (const PimCollection &collection : store.collections())
            searched.append(&collection);

    QList<IcsFolderStore::Item> items;
    for (const PimCollection *collection : searched)
        store.items(*collection, items);
    QJsonArray events;
    for (const EventOccurrence &occurrence : EventExpander::expand(items, rangeStart, rangeEnd))
        events.append(eventToDict(occurrence, userEmails));
    return BridgeResponse::ok(kModule, QJsonObject{
        {QStringLiteral("events"), events},
        {QStringLiteral("count"), events.size()},
        {QStringLiteral("range"), QJsonObject{{QStringLiteral("start"), DateFormatters::iso8601(rangeStart)},
                                              {QStringLiteral("end"), DateFormatters::iso8601(rangeEnd)}}},
    });
}

BridgeResponse CalendarProvider::getEvent(const IcsFolderStore &store, const QString &id,
                                          const QStringList &userEmails) const
{
    const QList<IcsFolderStore::Item> found = store.findByUid(id);
    if (found.isEmpty())
        return BridgeResponse::failure(kModule, QStringLiteral("Event not found: ") + id);
    return BridgeResponse::ok(kModule, eventToDict(EventExpander::stored(found), userEmails));
}

BridgeResponse CalendarProvider::createEvent(const IcsFolderStore &store, const ParamReader &params,
                                             const QStringList &userEmails) const
{
    const auto title = params.string(QStringLiteral("title"));
    if (!title || title->isEmpty())
        return BridgeResponse::failure(kModule, QStringLiteral("title parameter required"));
    const auto startText = params.string(QStringLiteral("start"));
    const auto start = startText ? DateFormatters::parseCalendarDate(*startText) : std::nullopt;
    if (!start)
        return BridgeResponse::failure(kModule, QStringLiteral("start parameter required (ISO8601)"));
    const auto endText = params.string(QStringLiteral("end"));
    std::optional<QDateTime> end = endText ? DateFormatters::parseCalendarDate(*endText) : std::nullopt;
    if (!end)
        end = start->addSecs(3600);
    // An end before the start would make a file other readers refuse.
    if (*end < *start)
        end = start;
    const bool allDay = params.boolean(QStringLiteral("all_day")).value_or(false);

    // The calendar: an exact "calendar_id" first, then the first title
    // matching "calendar" ignoring case, then the default calendar.
    const PimCollection *calendar = nullptr;
    if (const auto id = params.string(QStringLiteral("calendar_id")))
        calendar = PimCollection::findById(store.collections(), *id);
    if (!calendar)
        if (const auto name = params.string(QStringLiteral("calendar")))
            calendar = PimCollection::findByTitle(store.collections(), *name);
    if (!calendar)
        calendar = store.defaultCollection();
    if (!calendar)
        return BridgeResponse::failure(kModule, QStringLiteral("Failed to save: No calendar has been set."));

    const QString uid = IcsFile::newUid();
    const QByteArray titleUtf8 = title->toUtf8();
    const QByteArray uidUtf8 = uid.toUtf8();
    icalcomponent *event = icalcomponent_new(ICAL_VEVENT_COMPONENT);
    const icaltimetype now = IcalTime::utc(QDateTime::currentDateTimeUtc());
    icalcomponent_add_property(event, icalproperty_new_uid(uidUtf8.constData()));
    icalcomponent_add_property(event, icalproperty_new_dtstamp(now));
    icalcomponent_add_property(event, icalproperty_new_created(now));
    icalcomponent_add_property(event, icalproperty_new_lastmodified(now));
    icalcomponent_add_property(event, icalproperty_new_summary(titleUtf8.constData()));
    if (allDay) {
        // All-day events are the user's local calendar days, the end exclusive.
        const QDate first = start->toLocalTime().date();
        const QDate last = std::max(first, end->toLocalTime().date());
        icalcomponent_add_property(event, icalproperty_new_dtstart(IcalTime::date(first)));
        icalcomponent_add_property(event, icalproperty_new_dtend(IcalTime::date(last.addDays(1))));
    } else {
        icalcomponent_add_property(event, icalproperty_new_dtstart(IcalTime::utc(*start)));
        icalcomponent_add_property(event, icalproperty_new_dtend(IcalTime::utc(*end)));
    }

    std::optional<QString> notes = params.string(QStringLiteral("notes"));
    if (const auto location = params.string(QStringLiteral("location")))
        icalcomponent_add_property(event, icalproperty_new_location(location->toUtf8().constData()));
    if (const auto url = params.string(QStringLiteral("url"))) {
        const QUrl parsed(*url, QUrl::StrictMode);
        if (!url->isEmpty() && parsed.isValid())
            icalcomponent_add_property(event, icalproperty_new_url(parsed.toString(QUrl::FullyEncoded).toUtf8().constData()));
    }
    if (const auto invitees = params.strings(QStringLiteral("invitees")); invitees && !invitees->isEmpty()) {
        const QString line = QStringLiteral("Invitees: ") + invitees->join(QStringLiteral(", "));
        notes = notes && !notes->isEmpty() ? *notes + QStringLiteral("\n\n") + line : line;
    }
    if (notes)
        icalcomponent_add_property(event, icalproperty_new_description(notes->toUtf8().constData()));

    std::shared_ptr<IcsFile> written;
    QString error;
    if (!store.addItem(*calendar, event, uid, &written, &error))
        return BridgeResponse::failure(kModule, QStringLiteral("Failed to save: ") + error);
    const IcsFolderStore::Item item{calendar, written, written->components(ICAL_VEVENT_COMPONENT).first(), uid};
    return BridgeResponse::ok(kModule, eventToDict(EventExpander::stored({item}), userEmails));
}

BridgeResponse CalendarProvider::deleteEvent(const IcsFolderStore &store, const QString &id) const
{
    const QList<IcsFolderStore::Item> found = store.findByUid(id);
    if (found.isEmpty())
        return BridgeResponse::failure(kModule, QStringLiteral("Event not found: ") + id);
    QString error;
    if (!store.removeItems(found, &error))
        return BridgeResponse::failure(kModule, QStringLiteral("Failed to delete: ") + error);
    return BridgeResponse::ok(kModule, QJsonObject{{QStringLiteral("deleted"), true}, {QStringLiteral("id"), id}});
}
