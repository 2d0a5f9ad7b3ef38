#pragma once

#include "halvornd/org/OrgDocument.h"
#include "halvornd/org/OrgKeywords.h"
#include "halvornd/reminders/ReminderRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Brings the text of one list's mirror file in line with the list's open
// reminders, by splices only: one PROJECT heading titled with the list;
// headings matched to reminders by :REMINDER_ID: take the reminder's title,
// DEADLINE and notes; new reminders are appended under the project; headings
// whose reminder is gone are removed. Everything else in the file (keywords
// such as NEXT, tags, other properties, the user's own headings and text)
// stays as it is.
class MirrorFileUpdater
{
public:
    MirrorFileUpdater(QString listTitle, QString listId, OrgKeywords keywords = OrgKeywords::defaults());

    // The text of a new mirror file.
    QByteArray created(const QList<ReminderRecord> &reminders) const;
    // The text of an existing mirror file afterwards (its bytes unchanged
    // when there is nothing to do).
    QByteArray updated(const OrgDocument &doc, const QList<ReminderRecord> &reminders) const;

    // The heading's text as written for a title sent by the bridge.
    static QString headingTitle(const QString &title);

private:
    int projectHeading(const OrgDocument &doc) const;
    OrgDocument withProject(const OrgDocument &doc) const;
    OrgDocument withReminder(const OrgDocument &doc, int heading, const ReminderRecord &reminder) const;
    OrgDocument appended(const OrgDocument &doc, const ReminderRecord &reminder) const;

    QString m_title;
    QString m_listId;
    OrgKeywords m_keywords;
};
