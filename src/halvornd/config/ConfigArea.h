#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// One configured area of focus, as the GTD store uses it.
struct ConfigArea
{
    QString id;
    QString name;
    QString dir;   // relative to a root, e.g. "Areas/Health"
    QString icon;
    QString color;
    qint64 sortOrder = 0;
    bool focus = false;
    QString description;
    QStringList calendars;
    QStringList responsibilities;
    QStringList standards;
    QStringList reviewQuestions;

    static ConfigArea fromRecord(const QJsonObject &record);
};
