#pragma once

#include "halvornd/store/GtdSettings.h"

class ConfigStore;

// The GTD store's settings taken from the configuration: active roots,
// areas, keywords, contexts, review and inbox options.
class SettingsReader
{
public:
    static GtdSettings fromConfig(const ConfigStore &config);
};
