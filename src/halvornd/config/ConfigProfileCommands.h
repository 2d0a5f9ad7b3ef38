#pragma once

#include <QJsonValue>

class ConfigParams;
class ConfigStore;

// config/profiles (list, add, update, remove), config/switch_profile,
// config/workspaces and config/set_active_workspaces. Throws ConfigError.
//
// Changes of the active roots are written before the reply and reach the
// daemon through the store's change callback, which runs before these
// functions return, so the daemon's rescan is done when Tarsel gets its answer.
class ConfigProfileCommands
{
public:
    static QJsonValue profiles(ConfigStore &store, const ConfigParams &params);
    static QJsonValue switchProfile(ConfigStore &store, const ConfigParams &params);
    static QJsonValue workspaces(ConfigStore &store, const ConfigParams &params);
    static QJsonValue setActiveWorkspaces(ConfigStore &store, const ConfigParams &params);

private:
    static QJsonValue add(ConfigStore &store, const ConfigParams &params);
    static QJsonValue update(ConfigStore &store, const ConfigParams &params);
    static QJsonValue remove(ConfigStore &store, const ConfigParams &params);
};
