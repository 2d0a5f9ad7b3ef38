/*
 * Lists the level-one headings of every workspace's Archive.org as JSON rows, newest archive time
 * first. entries() reads each file with a bounded wait, settles its keywords, parses it, pairs
 * headings with ids by index and has entry() build each row from the heading's properties. Where
 * properties are absent, entry() falls back on other data, such as the CLOSED stamp for the
 * archive time. A missing archive adds no rows, while one that does not answer ends the whole call
 * with an error.
 */
#include "halvornd/gtd/ArchiveReader.h"

#include "halvornd/org/OrgSetupFile.h"
#include "halvornd/org/OrgFileWriter.h"
#include "halvornd/org/OrgIds.h"
#include "halvornd/server/RequestError.h"
#include "halvornd/store/DateText.h"
#include "platform/BoundedFileAccess.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

RequestError archiveNotAnswering(const QString &path)
{
    return RequestError::io(QStringLiteral("Cannot read %1: %2").arg(path, BoundedFileAccess::notAnsweringReason()));
}

} // namespace

QString ArchiveReader::archivePath(const Workspace &workspace)
{
    return workspace.root + QStringLiteral("/Archive.org");
}

OrgKeywords ArchiveReader::keywords() const
{
    return OrgKeywords(m_settings.todoKeywords, m_settings.doneKeywords);
}

QStringList ArchiveReader::ids(const OrgDocument &doc, const Workspace &workspace)
{
    return OrgIds::ids(doc, workspace.id, QStringLiteral("Archive.org"));
}

// Gives the first match when an id occurs twice, and -1 when none fits. An empty id is turned away
// at once, so it cannot match a heading whose own id is empty. Deeper headings are passed over
// even if their id matches.
int ArchiveReader::levelOneHeading(const OrgDocument &doc, const QStringList &ids, const QString &id)
{
    if (id.isEmpty())
        return -1;
    for (int h = 0; h < doc.headingCount() && h < ids.size(); ++h)
        if (doc.heading(h).level == 1 && ids.at(h) == id)
            return h;
    return -1;
}

// Makes an absolute path from an ARCHIVE_FILE value; a blank value stays empty. `~/a.org` keeps
// its slash and goes under the home directory. A relative path counts from the archive's own
// folder: `../a.org` beside `/w/Archive.org` becomes `/w/../a.org`, which cleanPath shortens to
// `/a.org`.
QString ArchiveReader::expandArchiveFile(const QString &value, const QString &archiveFile)
{
    QString path = value.trimmed();
    if (path.isEmpty())
        return {};
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = QDir::homePath() + path.mid(1);
    else if (!QDir::isAbsolutePath(path))
        path = QFileInfo(archiveFile).absolutePath() + QLatin1Char('/') + path;
    return QDir::cleanPath(path);
}

QString ArchiveReader::abbreviated(const QString &path)
{
    const QString home = QDir::homePath();
    // The slash is part of the test so that a sibling such as `/home/abc` is not shortened when
    // home is `/home/ab`.
    if (path.startsWith(home + QLatin1Char('/')))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

// Blank text gives an invalid QDateTime, which entry() tests for before using the value.
QDateTime ArchiveReader::timeOf(const QString &text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // org writes ARCHIVE_TIME without brackets.
    if (!t.startsWith(QLatin1Char('[')) && !t.startsWith(QLatin1Char('<')))
        t = QLatin1Char('[') + t + QLatin1Char(']');
    return DateText::parseLocal(t);
}

QJsonObject ArchiveReader::entry(const OrgDocument &doc, int h, const QString &id, const QString &archiveFile) const
{
    // A missing property and a blank one both come out as an empty string, so the isEmpty tests
    // below cover both.
    auto prop = [&](const char *key) { return doc.propertyValue(h, key).value_or(QString()).trimmed(); };
    QJsonObject o;
    o.insert(QStringLiteral("task_id"), id);
    o.insert(QStringLiteral("id"), id);
    o.insert(QStringLiteral("title"), doc.title(h));
    o.insert(QStringLiteral("state"), doc.keyword(h));

    // The area recorded at archiving wins over the heading's current AREA. An id that the settings
    // do not know, or whose area has no name, is shown in place of the name.
    QString areaId = prop("ARCHIVE_AREA");
    if (areaId.isEmpty())
        areaId = prop("AREA");
    const AreaConfig *area = areaId.isEmpty() ? nullptr : m_settings.area(areaId);
    o.insert(QStringLiteral("area_id"), areaId);
    o.insert(QStringLiteral("area"), area && !area->name.isEmpty() ? area->name : areaId);

    const QString from = prop("ARCHIVE_FROM");
    o.insert(QStringLiteral("project"), from);
    o.insert(QStringLiteral("source_file"), expandArchiveFile(prop("ARCHIVE_FILE"), archiveFile));
    o.insert(QStringLiteral("archive_file"), archiveFile);

    const QString archiveTimeText = prop("ARCHIVE_TIME");
    const QDateTime closed = timeOf(doc.planningTimestamp(h, OrgPlanningKind::Closed).value_or(QString()));
    QDateTime archivedAt = timeOf(archiveTimeText);
    if (!archivedAt.isValid())
        archivedAt = closed; // Tarsel stamps CLOSED with the archive time
    // Without any usable time this is an empty string, which entries() takes as its sign of an
    // untimed row.
    o.insert(QStringLiteral("archived_at"), archivedAt.isValid() ? DateText::replyInstant(archivedAt) : QString());

    QString by = prop("ARCHIVE_BY");
    // An explicit ARCHIVE_BY wins. Otherwise ARCHIVE_TIME points to org, and ARCHIVE_FROM without
    // ARCHIVE_TIME points to tarsel; with none of the three the value stays empty.
    if (by.isEmpty() && !from.isEmpty() && archiveTimeText.isEmpty())
        by = QStringLiteral("tarsel");
    else if (by.isEmpty() && !archiveTimeText.isEmpty())
        by = QStringLiteral("org");
    o.insert(QStringLiteral("archived_by"), by);
    o.insert(QStringLiteral("completed_at"), DateText::replyOrNull(closed));

    QJsonObject props;
    // Inserting replaces, so a key that occurs twice keeps its last value. The values here are not
    // trimmed, unlike those read through prop.
    for (const OrgProperty &p : doc.properties(h))
        props.insert(doc.string(p.key), doc.string(p.value));
    o.insert(QStringLiteral("properties"), props);
    o.insert(QStringLiteral("file"), archiveFile);
    o.insert(QStringLiteral("line"), doc.heading(h).line + 1);
    QJsonArray tags;
    for (const QString &t : doc.tags(h))
        tags.append(t);
    o.insert(QStringLiteral("tags"), tags);
    return o;
}

QJsonArray ArchiveReader::entries() const
{
    struct Row
    {
        QJsonObject object;
        qint64 time = 0;
        bool timed = false;
    };
    QList<Row> rows;
    for (const Workspace &w : m_settings.workspaces) {
        const QString path = archivePath(w);
        // Waited for at most the bound: an archive whose file system does
        // not answer is an error naming it, not a list without its entries.
        const auto answered = BoundedFileAccess::run<OrgFileWriter::ReadResult>(path, &OrgFileWriter::read);
        if (!answered)
            throw archiveNotAnswering(path);
        const OrgFileWriter::ReadResult &read = *answered;
        if (!read.ok || !read.fingerprint.exists)
            continue;
        QString setupNotAnswering;
        // Must come before the parse, because the keywords decide whether a heading's first word
        // is its state or part of its title.
        const OrgKeywords declared = OrgSetupFile::keywordsFor(path, read.bytes, keywords(), nullptr, &setupNotAnswering);
        if (!setupNotAnswering.isEmpty())
            throw archiveNotAnswering(setupNotAnswering);
        const OrgDocument doc(read.bytes, declared);
        // Holds an id for headings of every level, so it is indexed by h and not by a count of the
        // level-one rows.
        const QStringList idList = ids(doc, w);
        for (int h = 0; h < doc.headingCount(); ++h) {
            if (doc.heading(h).level != 1)
                continue;
            Row row;
            row.object = entry(doc, h, idList.value(h), path);
            const QString at = row.object.value(QStringLiteral("archived_at")).toString();
            if (!at.isEmpty()) {
                row.timed = true;
                // Read back from the reply text, so the order follows the very value the row
                // shows.
                row.time = QDateTime::fromString(at, Qt::ISODate).toSecsSinceEpoch();
            }
            rows.append(row);
        }
    }
    // Timed rows come first, newest at the top: times 50, none, 90 come out as 90, 50, none. Two
    // untimed rows compare as equal, which the sort requires of its comparison, and being stable
    // it leaves them and equal times in workspace and file order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        if (a.timed != b.timed)
            return a.timed;
        return a.timed && a.time > b.time;
    });
    QJsonArray out;
    for (const Row &r : rows)
        out.append(r.object);
    return out;
}
