#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// One property line of a vCard: "group.NAME;PARAM=a,b:value".
struct VCardProperty
{
    QString group;                         // lower case, empty when ungrouped
    QString name;                          // upper case
    QList<QPair<QString, QString>> params; // names upper case, one entry per value
    QString value;                         // raw value, escapes kept

    QString text() const;                  // the value with escapes undone
    QStringList components() const;        // split at unescaped ';', each unescaped
    // Each component split at unescaped ',' too (a structured value's
    // components are lists: N's given names, RFC 6350 6.2.2), each unescaped.
    QList<QStringList> componentLists() const;
    QStringList paramValues(const QString &name) const;
    // TYPE values in lower case, including vCard 2.1's bare "HOME"-style parameters.
    QStringList types() const;
};

// One vCard (3.0 or 4.0, tolerant of 2.1): its properties in file order.
struct VCard
{
    QList<VCardProperty> properties;
    QString fileBaseName; // the file it came from, for an identifier of last resort

    const VCardProperty *first(const QString &name) const;
    QList<const VCardProperty *> all(const QString &name) const;
    // The first property of a name within a group ("item1.X-ABLABEL").
    const VCardProperty *inGroup(const QString &group, const QString &name) const;
};
