#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

// One posted notification: its name, the object it is about (if any) and
// extra values for the observers.
struct Notification
{
    QString name;
    QObject *object = nullptr;
    QVariantMap userInfo;
};
