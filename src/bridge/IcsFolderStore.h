#pragma once

#include "bridge/IcsFile.h"
#include "bridge/PimCollection.h"

#include <QDeadlineTimer>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// The .ics items (VEVENT or VTODO) of the collections under one root, as
// vdirsyncer, khal and todoman keep them. Files that cannot be read are
// skipped with one log line each; items are found by UID, not by file name.
class IcsFolderStore
{
public:
    struct Item
    {
        const PimCollection *collection = nullptr;
        std::shared_ptr<IcsFile> file;
        icalcomponent *component = nullptr;
        QString uid;
    };

    IcsFolderStore(QString root, icalcomponent_kind kind, QString configuredDefault);

    const QList<PimCollection> &collections() const { return m_collections; }
    // The configured default collection when it exists, else the first one.
    const PimCollection *defaultCollection() const;

    // The items of one collection, in file-name order and file order within a
    // file. Stops early (returning false) when the deadline expires.
    bool items(const PimCollection &collection, QList<Item> &out,
               QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever)) const;

    // Every component with that UID (a recurring event's master and its
    // overrides) in the first collection that has it.
    QList<Item> findByUid(const QString &uid) const;

    // Writes a new item as <uid>.ics in the collection, atomically.
    bool addItem(const PimCollection &collection, icalcomponent *component, const QString &uid,
                 std::shared_ptr<IcsFile> *written, QString *error) const;

    // Removes every component of the UID from its file; the file goes with
    // its last item.
    bool removeItems(const QList<Item> &items, QString *error) const;

private:
    std::shared_ptr<IcsFile> loadFile(const QString &path) const;
    bool isUsable(icalcomponent *component, QString *why) const;

    QString m_root;
    icalcomponent_kind m_kind;
    QString m_configuredDefault;
    QList<PimCollection> m_collections;
};
