#pragma once

#include "platform/ParamReader.h"

// The parameters of one config request: the shared reader, refusing with
// ConfigError.
class ConfigParams : public ParamReader
{
public:
    explicit ConfigParams(QJsonObject object);
};
