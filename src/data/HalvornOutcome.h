#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// The result of one of HalvornClient's typed operations: a success flag and,
// on failure, an error text; createReference adds the new reference's id and
// accessReference whether the reference is broken. A reply that arrived is
// "answered" (its error, on failure, is halvornd's own reason); a success
// keeps the reply's data for callers that read more than the flags above.
struct HalvornOutcome {
    bool success = false;
    std::optional<QString> error;
    std::optional<QString> refId;
    bool isBroken = false;
    bool answered = false;
    QJsonValue data = QJsonValue::Undefined;
    // The request went out and no answer came: halvornd may still carry it
    // out. Set by the writes that send within a HalvornWriteScope.
    bool unanswered = false;
};
