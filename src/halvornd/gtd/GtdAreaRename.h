#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

class EntryWriter;
class GtdStore;
class Params;

// The gtd module's rename_area: gives every entry and file of an area the
// area's new id, in every org file of the roots, archives included. All
// files or none: when one cannot be written, the files already changed get
// the old id back before the failure is answered.
class GtdAreaRename
{
public:
    GtdAreaRename(GtdStore &store, EntryWriter &writer);

    QJsonObject rename(const Params &p);
    // Gives every AREA / ARCHIVE_AREA / "#+PROPERTY: AREA" of `oldId` in one
    // file the id `newId`; the number of values changed.
    int renameIn(const QString &path, const QByteArray &oldId, const QByteArray &newId);

private:
    GtdStore &m_store;
    EntryWriter &m_writer;
};
