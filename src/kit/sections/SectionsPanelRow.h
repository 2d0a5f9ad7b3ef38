#pragma once

#include "data/sections/GTDTask.h"
#include "data/sections/SectionType.h"

#include <QString>
#include <QtGlobal>

// One line of the sections panel's list: the inbox-zero header, one inbox
// source, a section header, or a task of a section.
struct SectionsPanelRow
{
    enum class Kind { inboxZeroHeader, inboxSource, sectionHeader, task };
    enum class Source { gtdInbox, reminders, mail };

    Kind kind = Kind::task;

    // inboxZeroHeader and inboxSource
    qint64 count = 0;
    Source source = Source::gtdInbox;
    QString label;   // source name ("Inbox", "Reminders", the mail account)

    // sectionHeader and task
    SectionType section = SectionType::inbox;
    bool expanded = false;   // sectionHeader

    // task
    int index = 0;
    GTDTask task;
    bool showDeadline = false;
};
