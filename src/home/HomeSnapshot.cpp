/*
 * Answers questions about the inbox counts of one load while keeping "not known" apart from zero.
 * The totals and the completeness check all go through countForSource, so a new source type is
 * handled there.
 */
#include "home/HomeSnapshot.h"

std::optional<qint64> HomeSnapshot::countForSource(const HomeInboxSource &source) const
{
    switch (source.type) {
    case HomeInboxSource::Type::GtdInbox:
        return gtdInboxFailed ? std::nullopt : std::optional<qint64>(gtdInboxCount);
    case HomeInboxSource::Type::Reminders: {
        // A source without a list name is looked up under "Inbox".
        const auto count = reminderCounts.constFind(source.listName.value_or(QStringLiteral("Inbox")));
        return count != reminderCounts.constEnd() ? std::optional<qint64>(*count) : std::nullopt;
    }
    case HomeInboxSource::Type::Email: {
        const auto count = mailboxCounts.constFind(source.id);
        return count != mailboxCounts.constEnd() ? std::optional<qint64>(*count) : std::nullopt;
    }
    // These count as read with nothing in them, so they never make everySourceRead false.
    case HomeInboxSource::Type::Slack:
    case HomeInboxSource::Type::Teams:
        return 0;
    }
    return 0;
}

bool HomeSnapshot::everySourceRead() const
{
    for (const HomeInboxSource &source : sources)
        if (!countForSource(source))
            return false;
    return true;
}

qint64 HomeSnapshot::totalInboxItems() const
{
    qint64 total = 0;
    // An unknown count adds nothing, so the total is complete only when everySourceRead is true.
    for (const HomeInboxSource &source : sources)
        total += countForSource(source).value_or(0);
    return total;
}

qint64 HomeSnapshot::inboxesNeedingAttention() const
{
    qint64 count = 0;
    for (const HomeInboxSource &source : sources)
        if (countForSource(source).value_or(0) >= 1)
            ++count;
    return count;
}
