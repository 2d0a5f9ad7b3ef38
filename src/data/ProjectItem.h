#pragma once

#include "data/GTDProjectRowDataProtocol.h"
#include "data/ProjectHealth.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QMap>
#include <QSet>
#include <QString>

#include <optional>

// The record of one project as the project screens show and edit it, built
// from one row of halvornd's "projects" reply. Building never fails: every
// member has a default. Besides the row's plain members it reads the
// property drawer ("properties") and halvornd's task count ("task_count"),
// or, in a row without one, the progress cookie of the heading ("[3/7]"),
// whose second number is then the task total. Records are equal, and
// hash alike, by id.
struct ProjectItem {
    QString id;
    QString taskId;
    QString title;
    QString description;
    QString links;
    QString file;
    qint64 line = 1;
    QString area;
    QString areaId;
    std::optional<QDateTime> deadline;
    std::optional<QDateTime> scheduled;
    qint64 taskCount = 0;
    qint64 nextCount = 0;
    qint64 waitingCount = 0;
    bool isFocus = false;
    bool isEvergreen = false;
    std::optional<qint64> horizon;
    std::optional<ProjectHealth> health;
    QMap<QString, QString> properties;

    static ProjectItem fromJson(const QJsonObject &row);
    // What a row of the projects list carries, read from a whole object
    // (fromJson) or from the list's compact form (ProjectListReader).
    struct Source {
        std::optional<QString> taskId;
        QString rawTitle;
        QString file;
        qint64 line = 1;
        QString area;
        QString areaId;
        QMap<QString, QString> properties;  // the drawer as texts
        QSet<QString> nonTextProperties;    // keys whose value was not a text
        std::optional<QString> health;
        std::optional<QString> description;
        std::optional<QString> links;
        std::optional<QDateTime> deadline;
        std::optional<QDateTime> scheduled;
        qint64 nextCount = 0;
        std::optional<qint64> taskCount;
        qint64 waitingCount = 0;
    };
    static ProjectItem fromSource(Source source);
    GTDProjectRowDataProtocol rowData() const;

    bool operator==(const ProjectItem &other) const { return id == other.id; }

    // The one rule of a stuck project, for the lists, their counts and the
    // agenda alike: open (neither DONE nor CANCELLED) with no NEXT task. A
    // reminder list mirrored into the tree is a project like any other.
    static bool isStuck(const QString &state, qint64 nextCount);
    // The rows of the projects list are open projects.
    bool isStuck() const { return isStuck(QString(), nextCount); }

    // Whether a project is a reminder list halvornd mirrors into the tree
    // (its area "reminders" in any letter case).
    static bool isReminderList(const QString &areaId);
    // The one rule of which projects the project lists, their counts and the
    // agenda consider: a mirrored reminder list only while its title is one
    // of `enabledLists` (a file left behind for a list no longer mirrored is
    // not a project of the user's); every other project.
    static bool isConsidered(const QString &areaId, const QString &title, const QSet<QString> &enabledLists);
    bool isConsidered(const QSet<QString> &enabledLists) const { return isConsidered(areaId, title, enabledLists); }

    // The second number of the first "[done/total]" cookie in a heading
    // title; 0 without one or when it does not fit 64 bits.
    static qint64 cookieTotal(const QString &rawTitle);
    // The title with every cookie and the blanks before it removed.
    static QString withoutCookies(const QString &rawTitle);
};

inline size_t qHash(const ProjectItem &project, size_t seed = 0)
{
    return qHash(project.id, seed);
}
