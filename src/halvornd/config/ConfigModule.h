#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>

class ConfigStore;
class ConfigParams;
class QJsonValue;

// halvornd's "config" request module. handle() answers one request with the
// whole reply envelope: {"success": true, "data": …, "error": null} or
// {"success": false, "data": null, "error": text, "code": code}.
//
// Every command first re-reads config.yaml when it changed on disk; every
// change is written at once (ConfigStore::modify). Changes of the active
// roots, the areas or the enabled reminder lists reach the daemon through
// ConfigStore::setChangeCallback, before the reply is built.
class ConfigModule
{
public:
    struct Hooks
    {
        // After config/areas "update" changed an area's id (config written).
        // The GTD data are not touched here: the area sheets send
        // gtd/rename_area themselves.
        std::function<void(const QString &oldId, const QString &newId)> areaRenamed;
    };

    explicit ConfigModule(ConfigStore &store, Hooks hooks = {});

    QJsonObject handle(const QString &cmd, const QJsonObject &params);

    // The commands handle() knows.
    static QStringList commands();
    // Whether the request changes the configuration (or may: an unknown
    // command counts as a change); false for a command that only reads.
    static bool changes(const QString &cmd, const QJsonObject &params);

private:
    QJsonValue dispatch(const QString &cmd, const ConfigParams &params);
    QJsonValue get(const ConfigParams &params);
    QJsonValue save();
    QJsonValue set(const ConfigParams &params);
    QJsonValue setText(const QString &section, const QString &key, const ConfigParams &params);
    QJsonValue contexts(const ConfigParams &params);
    QJsonValue reminderLists(const ConfigParams &params);

    ConfigStore &m_store;
    Hooks m_hooks;
};
