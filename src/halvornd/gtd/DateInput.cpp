/*
 * Turns one JSON request value into an absent, clearing or set date, leaving the reading of text
 * to OrgDates.
 */
#include "halvornd/gtd/DateInput.h"

#include "halvornd/org/OrgDates.h"
#include "halvornd/server/RequestError.h"

DateInput DateInput::fromJson(const QJsonValue &value, bool present)
{
    DateInput out;
    // Tested before null because the two differ: a missing member stays Absent, while an explicit
    // null is a clearing.
    if (!present || value.isUndefined())
        return out;
    if (value.isNull()) {
        out.kind = Kind::Clear;
        return out;
    }
    if (!value.isString())
        throw RequestError::invalid(QStringLiteral("Invalid date: expected text"));
    const QString text = value.toString().trimmed();
    const OrgDates::RequestDate parsed = OrgDates::parseRequestDate(text);
    switch (parsed.kind) {
    case OrgDates::RequestDate::Clear:
        out.kind = Kind::Clear;
        return out;
    case OrgDates::RequestDate::Date:
        out.kind = Kind::Set;
        out.timestamp = parsed.timestamp;
        return out;
    // Leaves the switch for the throw below, which quotes the trimmed text.
    case OrgDates::RequestDate::Invalid:
        break;
    }
    throw RequestError::invalid(QStringLiteral("Invalid date: %1").arg(text));
}
