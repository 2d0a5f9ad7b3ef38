#pragma once

#include "data/GTDReferenceLinks.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

enum class GTDReferenceType { file, url, note, email, event };
enum class GTDReferenceStatus { inbox, filed, archived };

// A piece of reference material (file, link, note, e-mail or event) from
// halvornd's "references" reply; equal by id.
struct GTDReferenceModel {
    QString id;
    QString refId;
    GTDReferenceType type = GTDReferenceType::file;
    QString title;
    std::optional<QString> uri;
    std::optional<QString> content;
    GTDReferenceStatus status = GTDReferenceStatus::inbox;
    QStringList tags;
    GTDReferenceLinks links;
    QJsonObject metadata;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> modifiedAt;
    std::optional<QDateTime> accessedAt;
    std::optional<QDateTime> lastVerifiedAt;
    bool isBroken = false;
    std::optional<QString> brokenReason;

    static GTDReferenceModel fromJson(const QJsonObject &object);

    bool hasLinks() const;
    // "Project" or "Area", then the tags, joined with " · ".
    QString displaySubtitle() const;
    // Newest first by modification, else creation time; undated ones last.
    static QList<GTDReferenceModel> sortedByDate(QList<GTDReferenceModel> references);

    static QString typeText(GTDReferenceType type);
    static QString statusText(GTDReferenceStatus status);

    bool operator==(const GTDReferenceModel &other) const { return id == other.id; }
};

inline size_t qHash(const GTDReferenceModel &reference, size_t seed = 0)
{
    return qHash(reference.id, seed);
}
