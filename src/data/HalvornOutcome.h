#pragma once

#include <QString>

#include <optional>

// The result of one of HalvornClient's typed operations: a success flag and,
// on failure, an error text; createReference adds the new reference's id and
// accessReference whether the reference is broken.
struct HalvornOutcome {
    bool success = false;
    std::optional<QString> error;
    std::optional<QString> refId;
    bool isBroken = false;
};
