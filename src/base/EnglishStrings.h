#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The English text of every interface key: the defaults of all lookups.
class EnglishStrings
{
public:
    static const QHash<QString, QString> &table();
    // Every key, in the order they are declared.
    static QStringList keys();
    // The English text of the key; empty when the key is unknown.
    static QString text(const QString &key);
    static bool contains(const QString &key);
};
