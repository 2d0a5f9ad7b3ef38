/*
 * Works out the title, review mark, age and deadline text of a task row from the task and a given
 * time, without keeping state.
 */
#include "kit/sections/TaskRowText.h"

#include "base/DateText.h"
#include "base/L.h"
#include "kit/OrgInlineText.h"

#include <QLocale>
#include <QTextBoundaryFinder>

namespace {

// Positions after each user-perceived character (grapheme cluster).
QList<qsizetype> graphemeEnds(const QString &text)
{
    QList<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toStart();
    while (finder.toNextBoundary() != -1)
        ends << finder.position();
    return ends;
}

} // namespace

QString TaskRowText::shownTitle(const QString &rawTitle)
{
    const QString title = OrgInlineText::shown(rawTitle);
    const QList<qsizetype> ends = graphemeEnds(title);
    // Up to 40 characters stay whole. From 41 on, the cut falls after the 37th (index 36), which
    // with the three dots makes 40 again. Cutting at a cluster's end keeps an emoji of several
    // code units intact.
    if (ends.size() <= 40)
        return title;
    return title.left(ends.at(36)) + QStringLiteral("...");
}

bool TaskRowText::needsReview(const GTDTask &task, const QDateTime &now)
{
    if (!task.reviewedAt)
        return true;
    const QDateTime cutoff = now.addDays(-7);
    // A review exactly seven days old still counts. If the subtraction gives no valid time, now
    // itself is the limit.
    return *task.reviewedAt < (cutoff.isValid() ? cutoff : now);
}

std::optional<QString> TaskRowText::lastUpdated(const GTDTask &task, const QDateTime &now)
{
    if (!task.updatedAt)
        return std::nullopt;
    // Whole days between the two instants, as a calendar counts them: a day
    // is complete once the same time of day has come round again.
    const QDateTime from = task.updatedAt->toLocalTime();
    const QDateTime to = now.toLocalTime();
    // Updated Monday 18:00 and seen Wednesday 09:00: two dates apart, but the second day is not
    // complete, so the result is 1.
    qint64 days = from.date().daysTo(to.date());
    if (days > 0 && to.time() < from.time())
        --days;
    else if (days < 0 && to.time() > from.time())
        ++days;
    if (days == 0)
        return L::text(QStringLiteral("sections.updatedToday"));
    if (days <= 6)
        return L::format(QStringLiteral("sections.updatedDaysAgo"), {days});
    // Divisions round down: 13 days show as 1 week, 29 as 4 weeks, and 65 as 2 months.
    if (days <= 29)
        return L::format(QStringLiteral("sections.updatedWeeksAgo"), {days / 7});
    return L::format(QStringLiteral("sections.updatedMonthsAgo"), {days / 30});
}

QString TaskRowText::deadlineText(const QDateTime &deadline)
{
    return DateText::dayMonth(deadline.toLocalTime().date());
}
