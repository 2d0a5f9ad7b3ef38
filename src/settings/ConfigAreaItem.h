#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// One configured area of responsibility as config/areas lists it. Equal
// when all members are equal.
struct ConfigAreaItem
{
    QString id;
    QString name;
    QString icon;
    QString color;
    QString dir;
    qint64 sortOrder = 0;
    QStringList calendars;

    // An area without an "id" keeps an empty id; without an "icon" it gets
    // the icon font's folder glyph.
    static ConfigAreaItem fromJson(const QJsonObject &object);
    static QString defaultIcon();

    bool operator==(const ConfigAreaItem &other) const = default;
};
