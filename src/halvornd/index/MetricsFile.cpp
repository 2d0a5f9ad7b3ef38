/*
 * Turns Org entries into a small set of totals and puts them on disk as JSON. count() walks the
 * entries of one snapshot and gives a Counts; compute() reads such a Counts from each snapshot of
 * the model and adds them up, without looking at an entry again. The deadlines must be sorted by
 * count(), since compute() finds the overdue ones by binary search. write() takes the finished
 * object and swaps it in at the path with a rename.
 */
#include "halvornd/index/MetricsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

FileSnapshot::Counts MetricsFile::count(const FileSnapshot &f)
{
    FileSnapshot::Counts c;
    // Goes by the path's ending, apart from f.isInbox below: `inbox` takes project headings too,
    // `inboxItems` leaves them out, and one entry can raise both.
    const bool inboxFile = f.path.endsWith(QLatin1String("/Inbox.org"));
    for (const TaskEntry &e : f.entries) {
        const bool open = e.isOpen();
        if (inboxFile && open)
            ++c.inbox;
        if (f.isInbox && open && !e.isProject)
            ++c.inboxItems;
        if (open && e.isFocus)
            ++c.openFocus;
        // Entries of a mirror file end here: they can add to the inbox, focus and reminder counts,
        // but not to the totals by state, the recurring count or the dates.
        if (f.isMirror) {
            if (open && !e.isProject)
                ++c.reminders;
            continue;
        }
        // One comparison chain per entry, shared by both sets of counts. Done
        // is the file's own done-type keywords (FINISHED, the last word of a
        // sequence without "|"), CANCELLED counted apart when it is one of them.
        qint64 *openState = nullptr;
        // The state counts take open and closed entries alike, while openState remembers which
        // open-only count to raise once the entry proves open. A done entry or an unlisted keyword
        // leaves it null.
        if (e.isDone) {
            if (e.state == QLatin1String("CANCELLED"))
                ++c.stateCancelled;
            else
                ++c.stateDone;
        } else if (e.state == QLatin1String("NEXT")) {
            ++c.stateNext;
            openState = &c.next;
        } else if (e.state == QLatin1String("TODO")) {
            ++c.stateTodo;
            openState = &c.todo;
        } else if (e.state == QLatin1String("WAITING")) {
            ++c.stateWaiting;
            openState = &c.waiting;
        } else if (e.state == QLatin1String("SOMEDAY")) {
            ++c.stateSomeday;
            openState = &c.someday;
        } else if (e.state == QLatin1String("PROJECT")) {
            openState = &c.projects;
        }
        if (e.isProject)
            ++c.projectHeadings;
        // Before the test for open, so a closed recurring entry counts as well.
        if (e.recurring)
            ++c.recurring;
        if (!open)
            continue;
        ++c.open;
        if (openState)
            ++*openState;
        if (!e.isProject) {
            ++c.openTasks;
            if (e.scheduled.isValid())
                c.openTaskScheduled.append(e.scheduled.date());
        }
        // Deadlines of open projects are kept too, unlike the scheduled dates above.
        if (e.deadline.isValid())
            c.openDeadlines.append(e.deadline.date());
    }
    // compute() runs lower_bound over the deadlines, which needs them ascending; equal dates stay,
    // one for each entry.
    std::sort(c.openDeadlines.begin(), c.openDeadlines.end());
    std::sort(c.openTaskScheduled.begin(), c.openTaskScheduled.end());
    return c;
}

QJsonObject MetricsFile::compute(const GtdModel &model, const QDateTime &now)
{
    qint64 total = 0, next = 0, todo = 0, waiting = 0, someday = 0, projects = 0, overdue = 0, recurring = 0,
           inbox = 0, reminders = 0;
    // Both the day and updated_at come from the one `now`, so they agree even when the call runs
    // across midnight.
    const QDate today = now.date();
    for (const auto &f : model.files()) {
        const FileSnapshot::Counts &c = f->counts;
        total += c.open;
        next += c.next;
        todo += c.todo;
        waiting += c.waiting;
        someday += c.someday;
        projects += c.projects;
        recurring += c.recurring;
        inbox += c.inbox;
        reminders += c.reminders;
        // The number of deadlines before today: with the 1st, 3rd, 3rd and 5th on file and today
        // the 3rd, lower_bound stops at position 1, so one is overdue and those due today are not.
        overdue += std::lower_bound(c.openDeadlines.begin(), c.openDeadlines.end(), today) - c.openDeadlines.begin();
    }
    return QJsonObject{{QStringLiteral("total"), total},     {QStringLiteral("next"), next},
                       {QStringLiteral("todo"), todo},       {QStringLiteral("waiting"), waiting},
                       {QStringLiteral("someday"), someday}, {QStringLiteral("projects"), projects},
                       {QStringLiteral("overdue"), overdue}, {QStringLiteral("recurring"), recurring},
                       {QStringLiteral("inbox"), inbox},     {QStringLiteral("reminders"), reminders},
                       {QStringLiteral("updated_at"), now.toSecsSinceEpoch()}};
}

bool MetricsFile::write(const QString &path, const QJsonObject &metrics, QString *error)
{
    const QByteArray bytes = QJsonDocument(metrics).toJson(QJsonDocument::Compact);
    const QFileInfo info(path);
    // In the target's own folder, because rename() cannot move a file between file systems.
    const QByteArray tmp = QFile::encodeName(info.dir().filePath(
        QStringLiteral(".gtd.json.%1.tmp").arg(::getpid())));
    // A new file of our own: whatever was left under the name (a FIFO, which
    // an open for writing would wait on for good, or a link) goes first.
    ::unlink(tmp.constData());
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    qsizetype done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than asked for, so `done` moves on by what was taken and
        // the loop sends the rest.
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if (error)
                *error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            ::unlink(tmp.constData());
            return false;
        }
        done += n;
    }
    // No fsync: the file is a cache rebuilt at every start; rename keeps it whole for readers.
    ::close(fd);
    // Until this succeeds the path keeps its former content; a failure removes the temporary file
    // and leaves that content there.
    if (::rename(tmp.constData(), QFile::encodeName(path).constData()) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        ::unlink(tmp.constData());
        return false;
    }
    return true;
}
