/*
 * Absent parameters become an empty object, so reads need no check.
 */
#include "bridge/BridgeParams.h"

BridgeParams::BridgeParams(const std::optional<QJsonObject> &params)
    : ParamReader(params.value_or(QJsonObject()), Mode::Strict)
{
}
