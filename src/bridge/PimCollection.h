#pragma once

#include <QList>
#include <QString>

// One calendar, reminder list or address book: a folder under its root with
// optional "displayname" and "color" files.
struct PimCollection
{
    QString id;    // the folder's name, unique under the root
    QString title; // the "displayname" file, else the folder's name
    QString color; // "#RRGGBB" upper case from the "color" file, else empty
    QString path;
    bool writable = false;

    // The collections under a root, sorted by folder name; hidden folders
    // skipped. Folders that did not change since the last scan are not read
    // again where the file system reports changes.
    // `noDescriptor` is set when the root could not be listed for want of a
    // descriptor: the empty list is then not the answer, and is not kept.
    static QList<PimCollection> scan(const QString &root, bool *noDescriptor = nullptr);
    // Reads title, colour and writability from the folder at `path`.
    void readFolder();
    // How many times the process has read a collection's folder so far.
    static quint64 foldersRead();

    // The first collection whose title equals the name ignoring case.
    static const PimCollection *findByTitle(const QList<PimCollection> &collections, const QString &name);
    // Gives a root without any collection one, folder `id` titled `title`,
    // so that new items have somewhere to go. False when it cannot.
    static bool ensureOne(const QString &root, const QString &id, const QString &title);

    static const PimCollection *findById(const QList<PimCollection> &collections, const QString &id);
};
