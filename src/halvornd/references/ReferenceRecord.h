#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// One reference as read from a level-1 heading of a References.org file.
struct ReferenceRecord
{
    QString path;              // absolute path of the file holding it
    int heading = -1;          // index into the document's headings
    int line = 0;              // 1-based heading line
    QString fileId;            // the :ID: value, empty when none
    QString derivedId;         // the id it answers to while it has no :ID:
    QString duplicateId;       // `<id>~n` for a later copy of an id seen before
    QString type;              // file, url, note, email or event
    QString title;
    std::optional<QString> uri;
    std::optional<QString> content;
    QString status;            // inbox, filed or archived
    QStringList tags;
    QString areaId;
    QString projectId;
    QStringList taskIds;
    QJsonObject metadata;
    QDateTime created;         // invalid when absent
    QDateTime modified;
    QDateTime accessed;
    QDateTime lastVerified;
    bool broken = false;
    std::optional<QString> brokenReason;

    QString ownId() const { return fileId.isEmpty() ? derivedId : fileId; }
    QString id() const { return duplicateId.isEmpty() ? ownId() : duplicateId; }
    bool hasLinks() const { return !areaId.isEmpty() || !projectId.isEmpty() || !taskIds.isEmpty(); }
};
