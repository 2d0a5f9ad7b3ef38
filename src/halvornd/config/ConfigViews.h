#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

// The shapes Tarsel reads from config replies, built from the stored
// configuration object.
class ConfigViews
{
public:
    // config/get: every section; "paths" carries the effective root of the
    // active profile; people and delegates are the same list.
    static QJsonObject all(const QJsonObject &config, const QString &rootOverride);

    // One row of config/areas list (icon and colour never empty).
    static QJsonObject areaRow(const QJsonObject &area);
    static QJsonArray areaRows(const QJsonObject &config);

    // config/areas get.
    static QJsonObject areaDetail(const QJsonObject &area);

    // A delegate as served: contact_id and birthday left out when empty.
    static QJsonObject delegate(const QJsonObject &record);
    static QJsonArray delegates(const QJsonObject &config);

    // config/profiles list and config/workspaces list.
    static QJsonObject profiles(const QJsonObject &config);
    static QJsonObject workspaces(const QJsonObject &config);
};
