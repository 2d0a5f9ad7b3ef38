#pragma once

#include "bridge/IcsFileSnapshot.h"
#include "bridge/PimCollection.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <memory>

// The .ics items (VEVENT or VTODO) of the collections under one root, as
// vdirsyncer, khal and todoman keep them. Files are read through the
// process's file cache; files that cannot be read are skipped with one log
// line each; items are found by UID, not by file name.
class IcsFolderStore
{
public:
    struct Item
    {
        const PimCollection *collection = nullptr;
        std::shared_ptr<const IcsFileSnapshot> file;
        int component = -1;
        QString uid;
        const CalendarEvent *event = nullptr; // for VEVENTs
    };

    IcsFolderStore(QString root, QByteArray kind, QString configuredDefault);

    const QList<PimCollection> &collections() const { return m_collections; }
    // The folder the collections are in; files that lie outside it are never written.
    const QString &root() const { return m_root; }
    // The configured default collection when it exists, else the first one.
    const PimCollection *defaultCollection() const;

    // The items of one collection, in file-name order and file order within a
    // file. Stops early (returning false) when the deadline expires.
    bool items(const PimCollection &collection, QList<Item> &out,
               QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever)) const;

    // Every component with that UID (a recurring event's master and its
    // overrides) in the first collection that has it.
    QList<Item> findByUid(const QString &uid) const;

    // Writes a new file holding one item as <uid>.ics in the collection.
    bool addItem(const PimCollection &collection, const QByteArray &fileBytes, const QString &uid,
                 Item *written, QString *error) const;

    // The items of a file read again after a change, by UID.
    static QList<Item> reread(const Item &before);

private:
    QString m_root;
    QByteArray m_kind;
    QString m_configuredDefault;
    QList<PimCollection> m_collections;
};
