#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// A person work is delegated to, as halvornd's configuration keeps it.
// Identified by `id`: two records with the same id are equal whatever their
// other fields hold.
struct Delegate {
    QString id;
    QString name;
    std::optional<QString> areaId;
    QStringList projectIds;
    QStringList emailFolderIds;
    QStringList imapFolderIds;   // IMAPLinkedFolder ids
    std::optional<QString> notes;

    bool operator==(const Delegate &other) const { return id == other.id; }

    // One row of halvornd's "delegates" list: nothing without a non-empty
    // text "name"; without a text "id" the id is the name with every space
    // replaced by a hyphen.
    static std::optional<Delegate> fromDaemon(const QJsonObject &row);

    // The record's own JSON form ("areaId" and "notes" only when present);
    // reading it requires "id", "name" and the three lists.
    QJsonObject toJson() const;
    static std::optional<Delegate> fromJson(const QJsonObject &object);
};

size_t qHash(const Delegate &delegate, size_t seed = 0);
