/*
 * Picks the shared reader's lenient mode for every config request.
 */
#include "halvornd/config/ConfigParams.h"

#include "halvornd/config/ConfigError.h"

ConfigParams::ConfigParams(QJsonObject object)
    : ParamReader(std::move(object), Mode::Lenient, &ParamReader::refusalAs<ConfigError>)
{
}
