#include "kit/sections/TaskRowText.h"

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

QString TaskRowText::shownTitle(const QString &title)
{
    const QList<qsizetype> ends = graphemeEnds(title);
    if (ends.size() <= 40)
        return title;
    return title.left(ends.at(36)) + QStringLiteral("...");
}

bool TaskRowText::needsReview(const GTDTask &task, const QDateTime &now)
{
    if (!task.reviewedAt)
        return true;
    const QDateTime cutoff = now.addDays(-7);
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
    qint64 days = from.date().daysTo(to.date());
    if (days > 0 && to.time() < from.time())
        --days;
    else if (days < 0 && to.time() > from.time())
        ++days;
    if (days == 0)
        return QStringLiteral("today");
    if (days == 1)
        return QStringLiteral("1d ago");
    if (days <= 6)
        return QStringLiteral("%1d ago").arg(days);
    if (days <= 29)
        return QStringLiteral("%1w ago").arg(days / 7);
    return QStringLiteral("%1mo ago").arg(days / 30);
}

QString TaskRowText::deadlineText(const QDateTime &deadline)
{
    return QLocale().toString(deadline.toLocalTime().date(), QStringLiteral("MMM d"));
}
