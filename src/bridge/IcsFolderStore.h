#pragma once

#include "bridge/IcsFileSnapshot.h"
#include "bridge/PimCollection.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QJsonArray>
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

    // A file left out, and why (it cannot be read, is too large, or is not
    // an iCalendar file).
    struct SkippedFile
    {
        QString path;
        QString reason;
        bool noDescriptor = false; // see IcsFileSnapshot::noDescriptor
    };

    // Why a request that read these files must fail rather than answer
    // without some of them (a file not read for want of a descriptor);
    // empty when leaving them out is the answer.
    static QString failureOf(const QList<SkippedFile> &skipped);

    IcsFolderStore(QString root, QByteArray kind, QString configuredDefault);

    // Skipped files as a reply lists them: [{"file": path under the root, "reason"}].
    QJsonArray describe(const QList<SkippedFile> &skipped) const;

    const QList<PimCollection> &collections() const { return m_collections; }
    // Why no request may be answered from this store (its root could not be
    // listed for want of a descriptor), or empty.
    QString failure() const;
    // The folder the collections are in; files that lie outside it are never written.
    const QString &root() const { return m_root; }
    // The configured default collection when it exists, else the first one.
    const PimCollection *defaultCollection() const;

    // The items of one collection, in file-name order and file order within a
    // file. Stops early (returning false) when the deadline expires.
    bool items(const PimCollection &collection, QList<Item> &out,
               QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever),
               QList<SkippedFile> *skipped = nullptr) const;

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
    bool m_unlisted = false;
    QList<PimCollection> m_collections;
};
