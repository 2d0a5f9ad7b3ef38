/*
 * Walks a folder of org files, turns level-1 keyword headings into tasks and sorts these into the
 * panel's lists. scan() picks the files and hands each to parseOrgFile(), which goes through the
 * lines once and holds one entry open until the next level-1 heading or the end of the text closes
 * it. Titles and tags come from splitTitle(), the project from the path alone. Only the compiled
 * expressions outlive a call.
 */
#include "data/sections/OrgSectionScanner.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>

namespace {

constexpr qsizetype sectionLimit = 15;

const QRegularExpression &headingExpression()
{
    static const QRegularExpression re(QStringLiteral("^\\* (TODO|NEXT|WAITING|SOMEDAY|PROJECT|DONE) (.+)$"));
    return re;
}

const QRegularExpression &dateExpression()
{
    // Takes the day only: "<2024-05-01 Wed 10:00>" captures 2024-05-01. A timestamp in square
    // brackets does not match.
    static const QRegularExpression re(QStringLiteral("<(\\d{4}-\\d{2}-\\d{2})"));
    return re;
}

const QRegularExpression &tagsExpression()
{
    // The group must end the text: "Call :home:phone:" captures "home:phone", while a blank after
    // the last colon prevents a match.
    static const QRegularExpression re(QStringLiteral(":([A-Za-z0-9_@-]+(?::[A-Za-z0-9_@-]+)*):$"));
    return re;
}

const QRegularExpression &bracketExpression()
{
    static const QRegularExpression re(QStringLiteral("\\[[^\\]]*\\]"));
    return re;
}

// The first <yyyy-MM-dd> of the line as local midnight; nothing when the
// text is not a valid date.
std::optional<QDateTime> dateOnLine(const QString &line, bool *matched)
{
    const QRegularExpressionMatch match = dateExpression().match(line);
    *matched = match.hasMatch();
    if (!match.hasMatch())
        return std::nullopt;
    // The pattern also lets through days that do not exist. For "<2024-02-31>" `matched` is true
    // and the result empty, which in parseOrgFile() clears a date set earlier; a line without any
    // date leaves that date alone.
    const QDate day = QDate::fromString(match.captured(1), QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid())
        return std::nullopt;
    return day.startOfDay();
}

QList<GTDTask> firstOf(const QList<GTDTask> &list)
{
    return list.mid(0, sectionLimit);
}

} // namespace

QString OrgSectionScanner::trimBlanks(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

void OrgSectionScanner::splitTitle(const QString &rest, QString *title, QStringList *tags)
{
    const QRegularExpressionMatch match = tagsExpression().match(rest);
    if (match.hasMatch()) {
        *tags = match.captured(1).split(QLatin1Char(':'));
        *title = trimBlanks(rest.left(match.capturedStart()));
    } else {
        tags->clear();
        *title = rest;
    }
    // "[#A] Pay rent [1/2]" becomes " Pay rent " here, hence the second trim. Blanks left inside
    // the title stay.
    title->remove(bracketExpression());
    *title = trimBlanks(*title);
}

std::optional<QString> OrgSectionScanner::extractProject(const QString &path)
{
    // The first component with the name decides: "/gtd/Projects/House.org" gives "House" and
    // "/gtd/Areas/Health/Plan.org" gives "Health". "Projects" wins when a path has both.
    const QStringList parts = path.split(QLatin1Char('/'));
    const qsizetype projects = parts.indexOf(QStringLiteral("Projects"));
    if (projects >= 0 && projects + 1 < parts.size()) {
        QString name = parts[projects + 1];
        return name.remove(QStringLiteral(".org"));
    }
    const qsizetype areas = parts.indexOf(QStringLiteral("Areas"));
    if (areas >= 0 && areas + 1 < parts.size())
        return parts[areas + 1];
    if (parts.isEmpty())
        return std::nullopt;
    QString name = parts.last();
    return name.remove(QStringLiteral(".org"));
}

OrgSectionScanner::ParsedFile OrgSectionScanner::parseOrgFile(const QString &path)
{
    ParsedFile parsed;
    QFile file(path);
    if (!RegularFile::open(file))
        return parsed;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(file.readAll());
    // The bytes are decoded when the result becomes a QString, so the error can be asked for only
    // after that.
    if (decoder.hasError())
        return parsed;

    struct Entry
    {
        QString title;
        QString keyword;
        int line = 0;
        QStringList tags;
    };
    std::optional<Entry> current;
    std::optional<QDateTime> deadline;
    std::optional<QDateTime> scheduled;
    const std::optional<QString> project = extractProject(path);

    // Files the open entry by its keyword, and does nothing without one. It clears nothing itself,
    // so a caller that reads on must reset the entry and both dates.
    auto close = [&]() {
        if (!current)
            return;
        GTDTask task;
        task.title = current->title;
        task.state = TaskStates::fromKeyword(current->keyword);
        task.filePath = path;
        task.lineNumber = current->line;
        task.deadline = deadline;
        task.scheduled = scheduled;
        task.tags = current->tags;
        task.project = project;
        if (current->keyword == QLatin1String("DONE"))
            parsed.finished.append(task);
        else if (TaskStates::fromRawValue(current->keyword))
            parsed.open.append(task);
    };

    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // Without this a CR would stand after the tag group's last colon and the group would not
        // be found.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QRegularExpressionMatch heading = headingExpression().match(line);
        if (heading.hasMatch()) {
            // Must come before the resets, because it still reads the previous entry and its
            // dates.
            close();
            deadline.reset();
            scheduled.reset();
            Entry entry;
            entry.keyword = heading.captured(1);
            splitTitle(heading.captured(2), &entry.title, &entry.tags);
            entry.line = int(i + 1);
            current = entry;
            continue;
        }
        // Lines above the first entry, or below a level-1 heading that is no entry, belong to no
        // task.
        if (!current)
            continue;
        bool matched = false;
        // Lines below deeper headings count too, since "** " does not end the entry. A later date
        // replaces an earlier one.
        if (line.contains(QLatin1String("DEADLINE:"))) {
            const auto date = dateOnLine(line, &matched);
            if (matched)
                deadline = date;
        }
        if (line.contains(QLatin1String("SCHEDULED:"))) {
            const auto date = dateOnLine(line, &matched);
            if (matched)
                scheduled = date;
        }
        // Headings with a keyword never get here, so this is a plain level-1 heading: it ends the
        // entry and starts none.
        if (line.startsWith(QLatin1String("* "))) {
            close();
            current.reset();
            deadline.reset();
            scheduled.reset();
        }
    }
    close();
    return parsed;
}

std::optional<OrgSectionScanner::Sections> OrgSectionScanner::scan(const QString &gtdDirectory, const QDateTime &now)
{
    // Drops a trailing slash, so that `inboxPath` compares equal to the walked path and the part
    // after the root is cut at the right place.
    const QString root = QDir::cleanPath(gtdDirectory);
    const QFileInfo rootInfo(root);
    if (!rootInfo.isDir() || !rootInfo.isReadable())
        return std::nullopt;
    const QString inboxPath = root + QStringLiteral("/Inbox.org");

    Sections found;
    // Without QDir::Hidden the walk neither lists nor enters dot-folders.
    QDirIterator it(root, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).suffix() != QLatin1String("org"))
            continue;
        // Archive.org, ArchiveDeleted.org and folders named Archive; only
        // the part below the GTD folder counts, so a root that lives in a
        // folder called "Archives" still gets scanned.
        if (path.mid(root.size()).contains(QLatin1String("Archive")))
            continue;
        const ParsedFile parsed = parseOrgFile(path);
        found.done += parsed.finished;
        for (const GTDTask &task : parsed.open) {
            if (path == inboxPath)
                found.inbox.append(task);
            switch (task.state) {
            case TaskState::next:
                found.next.append(task);
                break;
            case TaskState::waiting:
                found.waiting.append(task);
                break;
            case TaskState::someday:
                found.someday.append(task);
                break;
            case TaskState::project:
                found.projects.append(task);
                break;
            case TaskState::todo:
                break;
            }
            // Deadlines are local midnights, so one dated today is already earlier than a `now`
            // later that day.
            if (task.deadline && *task.deadline < now)
                found.overdue.append(task);
        }
    }
    // Only tasks with a deadline were put in this list, so the comparison may dereference it.
    // Equal deadlines keep the order of the walk.
    std::stable_sort(found.overdue.begin(), found.overdue.end(),
                     [](const GTDTask &a, const GTDTask &b) { return *a.deadline < *b.deadline; });
    // Cut only after all files are read. The overdue and done lists stay whole.
    found.next = firstOf(found.next);
    found.waiting = firstOf(found.waiting);
    found.projects = firstOf(found.projects);
    found.someday = firstOf(found.someday);
    found.inbox = firstOf(found.inbox);
    return found;
}
