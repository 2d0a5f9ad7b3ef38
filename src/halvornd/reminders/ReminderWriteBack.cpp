/*
 * Translates one change of an entry into requests to the bridge. The call operator finds the
 * reminder's id, sends a delete alone or else an update followed by a completion, and send()
 * throws when a request fails, which ends the change there.
 */
#include "halvornd/reminders/ReminderWriteBack.h"

#include "orgtext/ReminderMirrorMark.h"
#include "halvornd/reminders/MirrorFileUpdater.h"
#include "halvornd/reminders/ReminderRecord.h"
#include "halvornd/server/RequestError.h"

std::optional<QString> ReminderWriteBack::reminderIdOf(const EntryWriter::Target &target)
{
    // Both must hold: the model counts the file as a mirror, and the text at hand carries the
    // mark.
    if (!target.model || !target.model->file(target.ref.file).isMirror || !ReminderMirrorMark::isIn(target.document.bytes()))
        return std::nullopt;
    const auto id = target.document.propertyValue(target.heading, "REMINDER_ID");
    if (!id || id->isEmpty())
        return std::nullopt;
    return id;
}

void ReminderWriteBack::operator()(const EntryWriter::Target &target, const GtdChanges::MirroredChange &change) const
{
    const auto id = reminderIdOf(target);
    if (!id)
        return;
    const QJsonValue reminder(*id);

    if (change.remove) {
        send(QStringLiteral("delete"), {{QStringLiteral("id"), reminder}});
        return;
    }
    QJsonObject update{{QStringLiteral("id"), reminder}};
    if (change.title) {
        // Compared in the form the mirror gives a heading, so a title that comes out the same
        // there causes no request.
        const QString title = MirrorFileUpdater::headingTitle(*change.title);
        if (title != target.document.title(target.heading))
            update.insert(QStringLiteral("title"), title);
    }
    if (change.deadline.isPresent()) {
        const OrgTimestamp &now = target.entry.deadline;
        if (!change.deadline.isSet()) {
            // An empty text takes the due date away; it is sent only if the entry has a deadline
            // to lose.
            if (now.isValid())
                update.insert(QStringLiteral("due_date"), QString());
        } else {
            const OrgTimestamp &next = change.deadline.timestamp;
            if (!now.isValid() || now.date() != next.date() || now.time() != next.time())
                update.insert(QStringLiteral("due_date"), ReminderRecord::dueText(next));
        }
    }
    // The id is always in the object, so a size of 1 means nothing changed.
    if (update.size() > 1)
        send(QStringLiteral("update"), update);
    // An entry already done is not completed again.
    if (change.closes && !target.entry.isDone)
        send(QStringLiteral("complete"), {{QStringLiteral("id"), reminder}});
}

void ReminderWriteBack::send(const QString &cmd, const QJsonObject &params) const
{
    const BridgeLink::Reply reply = m_link.request(QStringLiteral("reminders"), cmd, params);
    if (!reply.reachable)
        throw RequestError(QStringLiteral("unavailable"), QStringLiteral("halvorn-bridge not reachable"));
    if (!reply.success)
        throw RequestError(QStringLiteral("unavailable"),
                           QStringLiteral("halvorn-bridge refused the change of the reminder: %1").arg(reply.error));
    // Reached once per accepted request, so an update with a completion reports twice.
    if (onWrittenBack)
        onWrittenBack();
}
