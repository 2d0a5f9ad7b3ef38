#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>

// One context tag of halvornd's configuration ("@computer", its name and
// icon). The id is made fresh for every record and only tells rows apart.
struct ContextItem
{
    QUuid id = QUuid::createUuid();
    QString tag;
    QString name;
    QString icon;

    ContextItem() = default;
    ContextItem(QString tag, QString name, QString icon);
    // "tag", "name" and "icon"; each empty when missing or not a text.
    static ContextItem fromJson(const QJsonObject &object);
};
