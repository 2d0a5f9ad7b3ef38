/*
 * Works out the new text of a mirror file from its current document and the list's reminders.
 * updated() passes one OrgDocument from step to step: it makes sure of the project heading,
 * refreshes headings whose stored reminder id is still wanted, removes those whose id is not, and
 * appends what is left. The order matters, because the append step looks at which ids survived the
 * removal. Each step yields a new document, so heading indexes have to be taken from the latest
 * one. created() runs the same steps on a fresh header.
 */
#include "halvornd/reminders/MirrorFileUpdater.h"

#include "orgtext/ReminderMirrorMark.h"
#include "halvornd/gtd/EntryEditor.h"
#include "halvornd/org/OrgEditor.h"
#include "halvornd/org/OrgSanitizer.h"
#include "halvornd/reminders/MirrorNames.h"

#include <QHash>
#include <QSet>

namespace {

const QByteArray reminderKey = "REMINDER_ID";

// A `#+KEY:` value on one line.
QByteArray keywordValue(const QString &text)
{
    return OrgSanitizer::propertyValue(QStringLiteral("TITLE"), text).toUtf8();
}

QString storedReminderId(const QString &id)
{
    // Brings an id into the form of a property value, so that ids from the list can be compared
    // with those read from a drawer.
    return OrgSanitizer::propertyValue(QString::fromLatin1(reminderKey), id);
}

} // namespace

MirrorFileUpdater::MirrorFileUpdater(QString listTitle, QString listId, OrgKeywords keywords)
    : m_title(headingTitle(listTitle)), m_listId(std::move(listId)), m_keywords(std::move(keywords))
{
}

QString MirrorFileUpdater::headingTitle(const QString &title)
{
    return OrgSanitizer::title(title).value_or(QString());
}

QByteArray MirrorFileUpdater::created(const QList<ReminderRecord> &reminders) const
{
    const QByteArray header = "#+TITLE: " + keywordValue(m_title) + "\n#+" + ReminderMirrorMark::key().toUtf8() + ": "
        + ReminderMirrorMark::value().toUtf8() + "\n#+HALVORN_LIST_ID: " + keywordValue(m_listId) + '\n';
    return updated(OrgDocument(header, m_keywords), reminders);
}

int MirrorFileUpdater::projectHeading(const OrgDocument &doc) const
{
    // The stored ID is tried first, at whatever level, so a project heading that was retitled or
    // moved is still found. The first level-1 PROJECT heading is the fallback, and -1 means there
    // is neither.
    const QByteArray id = MirrorNames::projectId(m_listId).toUtf8();
    for (int h = 0; h < doc.headingCount(); ++h)
        if (const auto value = doc.propertyValue(h, "ID"); value && value->toUtf8() == id)
            return h;
    for (int h = 0; h < doc.headingCount(); ++h)
        if (doc.heading(h).level == 1 && doc.keyword(h) == QLatin1String("PROJECT"))
            return h;
    return -1;
}

OrgDocument MirrorFileUpdater::withProject(const OrgDocument &doc) const
{
    const OrgEditor editor;
    OrgDocument next = doc;
    int h = projectHeading(next);
    if (h < 0) {
        const QByteArray heading = "* PROJECT " + m_title.toUtf8() + '\n';
        next = next.applied(editor.insertSubtree(next, {OrgEditor::InsertPoint::EndOfFile, -1}, heading));
        h = next.headingCount() - 1;
    }
    EntryEditor ed(next, h);
    if (ed.title() != m_title)
        ed.setTitle(m_title);
    // An ID already there is kept even when it differs from the derived one; projectHeading() then
    // relies on the PROJECT keyword.
    if (!ed.property("ID"))
        ed.setProperty(QStringLiteral("ID"), MirrorNames::projectId(m_listId));
    return ed.document();
}

OrgDocument MirrorFileUpdater::withReminder(const OrgDocument &doc, int heading, const ReminderRecord &reminder) const
{
    EntryEditor ed(doc, heading);
    const QString title = headingTitle(reminder.title);
    if (ed.title() != title)
        ed.setTitle(title);
    const auto current = ed.planning(OrgPlanningKind::Deadline);
    // No due date clears the deadline. A reminder flagged as having one but with nothing in due
    // leaves the deadline alone, and an equal date and time is not rewritten.
    if (!reminder.hasDueDate) {
        if (current)
            ed.setPlanning(OrgPlanningKind::Deadline, std::nullopt);
    } else if (reminder.due && (!current || current->date() != reminder.due->date() || current->time() != reminder.due->time())) {
        ed.setPlanning(OrgPlanningKind::Deadline, reminder.due);
    }
    const OrgEditor editor;
    return ed.document().applied(editor.setBody(ed.document(), heading, reminder.notes));
}

OrgDocument MirrorFileUpdater::appended(const OrgDocument &doc, const ReminderRecord &reminder) const
{
    const OrgEditor editor;
    // Looked up anew for each reminder, because earlier insertions and removals shift heading
    // indexes.
    const int project = projectHeading(doc);
    const OrgEditor::InsertPoint point{OrgEditor::InsertPoint::LastChild, project};
    // Worked out before the insertion, as this line is how the new heading is found again in the
    // next document.
    const int line = OrgEditor::insertionLine(doc, point);
    const QString title = headingTitle(reminder.title);
    const QByteArray heading = title.isEmpty() ? QByteArray("* TODO\n") : "* TODO " + title.toUtf8() + '\n';
    const OrgDocument next = doc.applied(editor.insertSubtree(doc, point, heading));
    const int h = next.headingAtLine(line);
    if (h < 0)
        return doc;
    EntryEditor ed(next, h);
    if (reminder.due)
        ed.setPlanning(OrgPlanningKind::Deadline, reminder.due);
    ed.setProperty(QStringLiteral("ID"), MirrorNames::reminderHeadingId(reminder.id));
    ed.setProperty(QString::fromLatin1(reminderKey), reminder.id);
    return ed.document().applied(editor.setBody(ed.document(), h, reminder.notes));
}

QByteArray MirrorFileUpdater::updated(const OrgDocument &doc, const QList<ReminderRecord> &reminders) const
{
    QHash<QString, ReminderRecord> wanted;
    for (const ReminderRecord &r : reminders)
        wanted.insert(storedReminderId(r.id), r);

    OrgDocument next = withProject(doc);

    // Headings of reminders that are still open take the reminder's text.
    for (int h = 0; h < next.headingCount(); ++h) {
        const auto id = next.propertyValue(h, reminderKey);
        if (id && !id->isEmpty() && wanted.contains(*id))
            next = withReminder(next, h, wanted.value(*id));
    }

    // Headings of reminders completed or deleted in their list go, the
    // last first so that the indexes of the others stay valid.
    const OrgEditor editor;
    for (int h = next.headingCount() - 1; h >= 0; --h) {
        const auto id = next.propertyValue(h, reminderKey);
        // Headings with no reminder id, or an empty one, are not removed themselves, though they
        // go with a removed subtree that contains them.
        if (id && !id->isEmpty() && !wanted.contains(*id))
            next = next.applied(editor.removeSubtree(next, h));
    }

    // New reminders, in the list's order, at the end of the project.
    QSet<QString> present;
    // Collected after the removals, so an open reminder whose heading lay inside a removed subtree
    // is appended again.
    for (int h = 0; h < next.headingCount(); ++h)
        if (const auto id = next.propertyValue(h, reminderKey))
            present.insert(*id);
    for (const ReminderRecord &r : reminders) {
        const QString id = storedReminderId(r.id);
        // A reminder with an empty id could not be matched to its heading on the next run, so it
        // is not added.
        if (id.isEmpty() || present.contains(id))
            continue;
        next = appended(next, r);
        present.insert(id);
    }
    return next.bytes();
}
