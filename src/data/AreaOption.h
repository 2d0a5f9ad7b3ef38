#pragma once

#include <QJsonObject>
#include <QString>

// One area to choose from, built from a row of halvornd's config "areas"
// list; lists keep the reply's order.
struct AreaOption {
    QString id;
    QString name;
    QString dir;
    QString icon = QStringLiteral("\U0001F4C1");
    QString color = QStringLiteral("#888888");
    qint64 sortOrder = 999;

    static AreaOption fromJson(const QJsonObject &row);
};
