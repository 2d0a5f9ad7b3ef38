#pragma once

#include "data/HalvornRequest.h"
#include "data/TaskItem.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>

#include <optional>

// The task records of halvornd's task list, read straight from the reply's
// bytes. The request asks for the compact form with only the members
// TaskItem::fromJson reads ({"fields":[...],"rows":[[...],...]}, a fifth of the whole
// objects' size at 100,000 tasks), and the reply is read with simdjson
// instead of building a QJsonDocument of it first. Texts that repeat over
// the rows (files, states, projects, areas, tags) are one shared string each
// (within each part: a long list is read in a few parts side by side).
// A halvornd that does not know the compact form answers with the whole task
// objects; those are read as TaskItem::fromJson reads them.
class TaskListReader
{
public:
    // The members of the compact form the records are built from.
    static QStringList fields();
    static HalvornRequest request();
    // The records of one whole reply line; nothing when the reply is not a
    // success carrying a task list in either form.
    static std::optional<QList<TaskItem>> read(const QByteArray &reply);

    // The list by file, for a reader that keeps the records of an earlier
    // reply: the request names the stamp of each file's rows it holds
    // (path -> stamp), and the reply names every file of the list in order
    // with its stamp, carrying only the rows of the files whose stamp
    // changed.
    struct FileStamp
    {
        QString path;
        QString stamp;
    };
    struct Listing
    {
        // Empty when halvornd answered with the whole list without files
        // (one that does not know this form): `rows` is then the list.
        QList<FileStamp> files;
        QList<TaskItem> rows;
    };
    static HalvornRequest request(const QHash<QString, QString> &known);
    static std::optional<Listing> readListing(const QByteArray &reply);
};
