#pragma once

#include <QJsonValue>

class ConfigParams;
class ConfigStore;

// config/delegates: list, add, update (merging only the members present),
// remove, rename_area. Throws ConfigError.
class ConfigDelegateCommands
{
public:
    static QJsonValue delegates(ConfigStore &store, const ConfigParams &params);

private:
    static QJsonValue add(ConfigStore &store, const ConfigParams &params);
    static QJsonValue update(ConfigStore &store, const ConfigParams &params);
    static QJsonValue remove(ConfigStore &store, const ConfigParams &params);
    static QJsonValue renameArea(ConfigStore &store, const ConfigParams &params);
};
