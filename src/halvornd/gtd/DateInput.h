#pragma once

#include "halvornd/org/OrgTimestamp.h"

#include <QJsonValue>

// A date sent in a request: absent, a clearing ("", "-", null) or a
// timestamp to store.
class DateInput
{
public:
    enum class Kind { Absent, Clear, Set };

    Kind kind = Kind::Absent;
    OrgTimestamp timestamp;

    bool isSet() const { return kind == Kind::Set; }
    bool isPresent() const { return kind != Kind::Absent; }

    // Reads one request value; `present` says whether the member exists at
    // all. Throws RequestError(invalid_param) for text that is no date.
    static DateInput fromJson(const QJsonValue &value, bool present);
};
