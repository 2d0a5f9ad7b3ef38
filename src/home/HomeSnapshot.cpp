#include "home/HomeSnapshot.h"

qint64 HomeSnapshot::countForSource(const HomeInboxSource &source) const
{
    switch (source.type) {
    case HomeInboxSource::Type::GtdInbox:
        return gtdInboxCount;
    case HomeInboxSource::Type::Reminders:
        return reminderCounts.value(source.listName.value_or(QStringLiteral("Inbox")), 0);
    case HomeInboxSource::Type::Email:
        return mailboxCounts.value(source.id, 0);
    case HomeInboxSource::Type::Slack:
    case HomeInboxSource::Type::Teams:
        return 0;
    }
    return 0;
}

qint64 HomeSnapshot::totalInboxItems() const
{
    qint64 total = 0;
    for (const HomeInboxSource &source : sources)
        total += countForSource(source);
    return total;
}

qint64 HomeSnapshot::inboxesNeedingAttention() const
{
    qint64 count = 0;
    for (const HomeInboxSource &source : sources)
        if (countForSource(source) >= 1)
            ++count;
    return count;
}
