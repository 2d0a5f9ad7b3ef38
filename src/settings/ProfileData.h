#pragma once

#include <QJsonObject>
#include <QString>

// One workspace profile of halvornd: a GTD root with a name, a description
// and an icon. Identified by id.
struct ProfileData
{
    QString id;
    QString name;
    QString description;
    QString icon = QStringLiteral("folder");
    QString color;
    QString gtdRoot;
    bool isActive = false;

    // From one entry of config/profiles' "profiles" list. An entry without a
    // text "id" gets a new identifier (and so is never active).
    static ProfileData fromJson(const QJsonObject &object, const QString &activeProfile);
};
