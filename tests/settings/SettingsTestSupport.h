/*
 * Builds reply lines for a fake daemon and sifts the requests it received, by order or by command.
 */
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// "module/cmd" of each request, in order.
inline QStringList commandsOf(const QList<QJsonObject> &requests)
{
    QStringList commands;
    for (const QJsonObject &request : requests)
        commands << request.value("module").toString() + "/" + request.value("cmd").toString();
    return commands;
}

// Adds the newline that ends a reply.
inline QByteArray replyLine(const char *json)
{
    return QByteArray(json) + '\n';
}

// The requests whose command is `cmd`.
inline QList<QJsonObject> requestsFor(const QList<QJsonObject> &requests, const QString &cmd)
{
    QList<QJsonObject> found;
    // The module is not compared, so "get" finds such requests to any module, in the order they
    // came.
    for (const QJsonObject &request : requests)
        if (request.value("cmd").toString() == cmd)
            found.append(request);
    return found;
}
