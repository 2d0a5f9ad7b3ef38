#pragma once

#include "data/Delegate.h"
#include "data/GTDTaskModel.h"
#include "data/mail/IMAPLinkedFolder.h"
#include "delegates/AreaEntry.h"
#include "delegates/ProjectEntry.h"
#include "delegates/ProjectGroup.h"

#include <QColor>
#include <QHash>
#include <QJsonArray>
#include <QList>
#include <QSet>
#include <QString>

// The rules of the delegates screen that need no widget: how replies become
// entries, how ids, initials, orders, counts and the workload are worked out.
class DelegateRules
{
public:
    // halvornd's configured areas as entries, ordered by sort order (stable).
    // An element without a text "id" is left out; a missing name is the id,
    // a missing icon the folder emoji, a missing or fractional sort order 999.
    static QList<AreaEntry> areaEntries(const QJsonArray &areas);
    // The projects of a "gtd" "projects" reply that have a text "task_id"
    // and a text "state" other than DONE and CANCELLED, in reply order.
    static QList<ProjectEntry> projectEntries(const QJsonArray &projects);

    // The id of a new delegate: the name lower-cased, each blank an
    // underscore; when another delegate has that id already, "_2", "_3"...
    // is added until it is free.
    static QString newDelegateId(const QString &name, const QSet<QString> &takenIds);

    // The delegate's area id; none when it has none. halvornd writes an
    // empty text for "no area", so an empty id counts as none.
    static std::optional<QString> areaOf(const Delegate &delegate);

    // The upper-cased first letters of the first two words of the name.
    static QString initials(const QString &name);
    // The upper-cased first character of the name; empty for an empty name.
    static QString avatarLetter(const QString &name);

    // NEXT 0, WAITING 1, TODO 2, SOMEDAY 3, DONE 4, CANCELLED 5, else 99.
    static int stateRank(const QString &state);
    // The tasks of the project, by state rank (stable), at most five.
    static QList<GTDTaskModel> firstTasks(const QList<GTDTaskModel> &allTasks, const QString &projectId);
    // The symbol of a task's state in a delegate task row.
    static QString stateIcon(const QString &state);

    // Per delegate id, the unread messages of its linked mailboxes that are
    // among the folders; unknown ids count 0, an id listed twice twice.
    static QHash<QString, qint64> unreadCounts(const QList<Delegate> &delegates,
                                               const QList<IMAPLinkedFolder> &folders);
    // The folders whose id the delegate links, in folder order.
    static QList<IMAPLinkedFolder> linkedFolders(const Delegate &delegate, const QList<IMAPLinkedFolder> &folders);
    // The projects the delegate owns, in project order.
    static QList<ProjectEntry> assignedProjects(const Delegate &delegate, const QList<ProjectEntry> &projects);
    // The same delegate without the project (every copy of its id).
    static Delegate withoutProject(const Delegate &delegate, const QString &projectId);

    // The edit sheet's project groups: by area id, ordered by the area's
    // sort order (999 for no area or an unknown one), stable.
    static QList<ProjectGroup> projectGroups(const QList<ProjectEntry> &projects, const QList<AreaEntry> &areas);

    // The workload of a total of projects and unread messages.
    enum class Capacity { low, medium, high, veryHigh };
    static Capacity capacity(qint64 total);
    static QString capacityText(Capacity capacity);
    static QColor capacityColor(Capacity capacity);
    // The part of the workload bar that is filled: total / 25, at most 1.
    static double capacityFill(qint64 total);
};
