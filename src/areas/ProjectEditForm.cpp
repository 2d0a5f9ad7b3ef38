/*
 * Reads a project's row into plain values, compares such sets of values, and writes the
 * differences. changes() is the centre: conflicts() looks only at the members it returns, and
 * save() sends them in its order. Because of that fixed order, the one member save() reports as
 * failed also tells the caller which ones were written before it.
 */
#include "areas/ProjectEditForm.h"

#include "data/GTDOps.h"
#include "data/ProjectItem.h"
#include "platform/ReplyReader.h"

#include <QJsonObject>
#include <QVariant>

// The first row with the id wins. Rows that are not objects, or whose id is not a text, are passed
// over.
std::optional<ProjectEditForm> ProjectEditForm::load(const DashboardProject &project, const QJsonArray &tasks)
{
    for (const QJsonValue &value : tasks) {
        const QJsonObject row = value.toObject();
        const QJsonValue id = row.value(QStringLiteral("task_id"));
        if (!id.isString() || id.toString() != project.id)
            continue;
        ProjectEditForm form;
        // The entry as it is in the file now; the dashboard's copy may be
        // older.
        const QString title = ReplyReader::text(row, QStringLiteral("title"));
        // Without the progress cookie, a count that moved on in the file is neither an edit nor a
        // clash.
        form.title = title.isEmpty() ? project.title : ProjectItem::withoutCookies(title);
        // The area is the one the dashboard's project carries; the row is not asked for it.
        form.areaId = project.areaId;
        const QJsonObject props = ReplyReader::object(row, QStringLiteral("properties"));
        form.outcome = ReplyReader::text(props, QStringLiteral("OUTCOME"));
        form.description = ReplyReader::text(props, QStringLiteral("DESCRIPTION"));
        // "T" and "t" both count as set, any other text such as "true" does not.
        form.isFocus = ReplyReader::text(props, QStringLiteral("FOCUS")).toLower() == u"t" || project.isFocus;
        form.evergreenStored = ReplyReader::text(props, QStringLiteral("EVERGREEN")).toLower() == u"t";
        form.isEvergreen =
            form.evergreenStored || ReplyReader::text(props, QStringLiteral("ONGOING")).toLower() == u"t";
        return form;
    }
    return std::nullopt;
}

// An area without an icon gets the folder.
QList<ProjectEditForm::AreaChoice> ProjectEditForm::areaChoices(const QJsonArray &configAreas)
{
    QList<AreaChoice> choices;
    for (const QJsonValue &value : configAreas) {
        const QJsonObject entry = value.toObject();
        const QJsonValue id = entry.value(QStringLiteral("id"));
        const QJsonValue name = entry.value(QStringLiteral("name"));
        if (!id.isString() || !name.isString())
            continue;
        choices.append({id.toString(), name.toString(),
                        ReplyReader::text(entry, QStringLiteral("icon"), QStringLiteral("📁"))});
    }
    return choices;
}

// An empty id means nothing is chosen and is no move: from "a1", "a2" moves the project and ""
// does not.
bool ProjectEditForm::movesArea(const ProjectEditForm &loaded, const ProjectEditForm &edited)
{
    return !edited.areaId.isEmpty() && edited.areaId != loaded.areaId;
}

// Texts are compared exactly, so a trailing space is a change.
QList<ProjectEditForm::Member> ProjectEditForm::changes(const ProjectEditForm &loaded, const ProjectEditForm &edited)
{
    QList<Member> members;
    if (edited.title != loaded.title)
        members.append(Member::title);
    if (movesArea(loaded, edited))
        members.append(Member::area);
    if (edited.isFocus != loaded.isFocus)
        members.append(Member::focus);
    // A project marked only by the older ONGOING gets EVERGREEN written too.
    if (edited.isEvergreen != loaded.isEvergreen || (edited.isEvergreen && !loaded.evergreenStored))
        members.append(Member::evergreen);
    if (edited.outcome != loaded.outcome)
        members.append(Member::outcome);
    if (edited.description != loaded.description)
        members.append(Member::description);
    return members;
}

QList<ProjectEditForm::Member> ProjectEditForm::conflicts(const ProjectEditForm &loaded, const ProjectEditForm &onDisk,
                                                         const ProjectEditForm &edited)
{
    // QVariant lets one comparison serve both texts and flags.
    const auto value = [](const ProjectEditForm &form, Member member) -> QVariant {
        switch (member) {
        case Member::title: return form.title;
        case Member::area: return form.areaId;
        case Member::focus: return form.isFocus;
        case Member::evergreen: return form.isEvergreen;
        case Member::outcome: return form.outcome;
        case Member::description: return form.description;
        }
        return {};
    };
    QList<Member> clashes;
    for (Member member : changes(loaded, edited)) {
        const QVariant now = value(onDisk, member);
        // With "A" loaded and "B" edited, only a third value such as "C" on disk clashes; "A" is
        // untouched and "B" already agrees. Focus has just two values, so it cannot clash.
        // Evergreen can, when it was loaded from ONGOING alone: loaded and edited are true, the
        // disk says false.
        if (now != value(loaded, member) && now != value(edited, member))
            clashes.append(member);
    }
    return clashes;
}

// Nothing is rolled back: members sent before a failure stay written. Without changes it succeeds
// and sends nothing.
ProjectEditForm::Result ProjectEditForm::save(const QString &projectId, const ProjectEditForm &loaded,
                                              const ProjectEditForm &edited)
{
    GTDOps &ops = GTDOps::shared();
    for (Member member : changes(loaded, edited)) {
        bool ok = false;
        switch (member) {
        case Member::title: {
            // halvornd keeps the heading's progress cookie when the new title has none.
            GTDOps::TaskUpdate update;
            update.title = edited.title;
            ok = ops.updateTask(projectId, update);
            break;
        }
        case Member::area: ok = ops.moveProjectToArea(projectId, edited.areaId); break;
        case Member::focus: ok = ops.setTaskFocus(projectId, edited.isFocus); break;
        case Member::evergreen:
            // Unticking sends an empty text for the property.
            ok = ops.setTaskProperty(projectId, QStringLiteral("EVERGREEN"),
                                     edited.isEvergreen ? QStringLiteral("t") : QString());
            break;
        case Member::outcome: ok = ops.setTaskProperty(projectId, QStringLiteral("OUTCOME"), edited.outcome); break;
        case Member::description:
            ok = ops.setTaskProperty(projectId, QStringLiteral("DESCRIPTION"), edited.description);
            break;
        }
        // Later members are not tried, so a retry has to send the failed one and those after it.
        if (!ok)
            return {false, member};
    }
    return {true, std::nullopt};
}
