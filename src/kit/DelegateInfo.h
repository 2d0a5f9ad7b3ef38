#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// One person a waiting task can wait for, from the "people" of halvornd's
// configuration.
struct DelegateInfo {
    QString id;
    QString name;
    std::optional<QString> email;

    bool operator==(const DelegateInfo &) const = default;

    // The people of a config/get reply's data: entries without a "name" text
    // are skipped, an entry without an "id" text takes its name as id. None
    // when the data has no list of "people" objects.
    static std::optional<QList<DelegateInfo>> fromConfig(const QJsonValue &data);
    // The people whose name contains the text (case-insensitive, untrimmed),
    // in their order; everyone for an empty text.
    static QList<DelegateInfo> filtered(const QList<DelegateInfo> &people, const QString &text);
    // The text without leading and trailing spaces and tabs (line breaks
    // stay).
    static QString trimmedBlanks(const QString &text);
};
