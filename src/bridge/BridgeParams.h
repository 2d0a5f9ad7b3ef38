#pragma once

#include "platform/ParamReader.h"

#include <optional>

// The parameters of one bridge request: the shared reader in its strict mode
// (only the JSON kind asked for; null is none), refusing with
// ParamReader::Refusal, which the router answers with its message.
class BridgeParams : public ParamReader
{
public:
    explicit BridgeParams(const std::optional<QJsonObject> &params);
};
