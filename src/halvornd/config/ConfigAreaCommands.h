/*
 * Declares the handlers behind the area commands: two public entry points take the store and the
 * request's parameters and return the JSON answer, and the private helpers each serve one action.
 */
#pragma once

#include <QJsonValue>
#include <QString>

#include <functional>

class ConfigParams;
class ConfigStore;

// config/areas (list, get, add, update, update_description, reorder, remove) and
// config/update_area. Throws ConfigError.
class ConfigAreaCommands
{
public:
    using AreaRenamed = std::function<void(const QString &oldId, const QString &newId)>;

    // `renamed` is passed in for `update`, the one private helper that takes it; `updateArea` gets
    // no such callback.
    static QJsonValue areas(ConfigStore &store, const ConfigParams &params, const AreaRenamed &renamed);
    static QJsonValue updateArea(ConfigStore &store, const ConfigParams &params);

private:
    static QJsonValue get(ConfigStore &store, const ConfigParams &params);
    static QJsonValue add(ConfigStore &store, const ConfigParams &params);
    static QJsonValue update(ConfigStore &store, const ConfigParams &params, const AreaRenamed &renamed);
    static QJsonValue updateDescription(ConfigStore &store, const ConfigParams &params);
    static QJsonValue reorder(ConfigStore &store, const ConfigParams &params);
    static QJsonValue remove(ConfigStore &store, const ConfigParams &params);
};
