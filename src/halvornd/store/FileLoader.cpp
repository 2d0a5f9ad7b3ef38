#include "halvornd/store/FileLoader.h"

#include "halvornd/org/OrgSetupFile.h"
#include "platform/BoundedFileAccess.h"
#include "platform/FlagValue.h"

#include "halvornd/index/MetricsFile.h"
#include "halvornd/org/OrgDocument.h"
#include "halvornd/org/OrgIds.h"
#include "halvornd/org/OrgKeywords.h"
#include "platform/Sha256.h"
#include "halvornd/store/DateText.h"

#include <QHash>
#include <QRegularExpression>

#include <vector>

namespace {

// Org's tag of archived trees.
constexpr const char kArchiveTag[] = "ARCHIVE";

QString frequencyOf(const std::optional<OrgTimestamp::Repeater> &rep)
{
    if (!rep)
        return {};
    switch (rep->unit) {
    case OrgTimestamp::Unit::Day: return QStringLiteral("daily");
    case OrgTimestamp::Unit::Week: return QStringLiteral("weekly");
    case OrgTimestamp::Unit::Month: return QStringLiteral("monthly");
    case OrgTimestamp::Unit::Year: return QStringLiteral("yearly");
    default: return QStringLiteral("daily");
    }
}

// A planning timestamp of a heading; one that cannot be read is left out
// and named in `warnings`.
OrgTimestamp planning(const OrgDocument &doc, int h, OrgPlanningKind kind, QStringList &warnings)
{
    const auto text = doc.planningTimestamp(h, kind);
    if (!text)
        return {};
    if (auto ts = OrgTimestamp::parse(text->toUtf8()))
        return *ts;
    static const char *const names[] = {"CLOSED", "DEADLINE", "SCHEDULED"}; // by OrgPlanningKind
    warnings << QStringLiteral("line %1: %2 timestamp not understood: %3")
                    .arg(doc.heading(h).planningLine + 1)
                    .arg(QLatin1String(names[int(kind)]), *text);
    return {};
}

// A property drawer that never closes: org reads none of its properties.
bool hasUnclosedDrawer(const OrgDocument &doc, const OrgHeading &hd)
{
    if (hd.drawerBegin >= 0 || hd.bodyBegin >= hd.bodyEnd)
        return false;
    return doc.lineText(hd.bodyBegin).trimmed().compare(QByteArrayView(":PROPERTIES:"), Qt::CaseInsensitive) == 0;
}

// The entry's own text without planning, drawers and LOGBOOK, trimmed.
QString bodyOf(const OrgDocument &doc, int h)
{
    const OrgRange range = doc.bodyRange(h);
    if (range.isEmpty())
        return {};
    QString body = doc.string(range);
    if (!body.contains(QLatin1Char(':')))
        return body.trimmed();
    // Drop :LOGBOOK: … :END: drawers.
    QStringList kept;
    bool inLogbook = false;
    for (const QString &line : body.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (!inLogbook && t.compare(QLatin1String(":LOGBOOK:"), Qt::CaseInsensitive) == 0) {
            inLogbook = true;
            continue;
        }
        if (inLogbook) {
            if (t.compare(QLatin1String(":END:"), Qt::CaseInsensitive) == 0)
                inLogbook = false;
            continue;
        }
        kept << line;
    }
    QString out = kept.join(QLatin1Char('\n'));
    out.remove(QLatin1Char('\r'));
    return out.trimmed();
}

QStringList fileTagsOf(const OrgDocument &doc)
{
    QStringList tags;
    for (const OrgFileKeyword &k : doc.fileKeywords()) {
        if (doc.string(k.key).compare(QLatin1String("FILETAGS"), Qt::CaseInsensitive) != 0)
            continue;
        for (const QString &t : doc.string(k.value).split(QRegularExpression(QStringLiteral("[:\\s]+")), Qt::SkipEmptyParts))
            if (!tags.contains(t))
                tags << t;
    }
    return tags;
}

QString fileAreaOf(const OrgDocument &doc)
{
    for (const OrgFileKeyword &k : doc.fileKeywords()) {
        if (doc.string(k.key).compare(QLatin1String("PROPERTY"), Qt::CaseInsensitive) != 0)
            continue;
        const QString value = doc.string(k.value).trimmed();
        if (value.section(QLatin1Char(' '), 0, 0).compare(QLatin1String("AREA"), Qt::CaseInsensitive) == 0)
            return value.section(QLatin1Char(' '), 1).trimmed();
    }
    for (const OrgProperty &p : doc.fileProperties())
        if (doc.string(p.key).compare(QLatin1String("AREA"), Qt::CaseInsensitive) == 0)
            return doc.string(p.value).trimmed();
    return {};
}

} // namespace

QString FileLoader::folderArea(const QString &relPath, const GtdSettings &settings)
{
    QString best;
    qsizetype bestLength = -1;
    for (const AreaConfig &a : settings.areas) {
        QString dir = a.dir;
        while (dir.endsWith(QLatin1Char('/')))
            dir.chop(1);
        if (dir.isEmpty())
            continue;
        if (relPath.startsWith(dir + QLatin1Char('/')) && dir.size() > bestLength) {
            best = a.id;
            bestLength = dir.size();
        }
    }
    return best;
}

void FileLoader::applyStoredStamps(FileSnapshot &snapshot, const Stamps &stored, const QDateTime &now)
{
    if (stored.isEmpty())
        return;
    for (TaskEntry &e : snapshot.entries) {
        const auto it = stored.constFind(e.id());
        e.updatedAt = it != stored.constEnd() && it->first == e.contentHash && it->second.isValid() ? it->second : now;
    }
}

namespace {

// What a heading brings from around it: its own and inherited tags, its
// area (own or inherited) and the id it gets when it has no :ID:.
struct FileLoaderHeadingContext
{
    QStringList ownTags;
    QStringList inheritedTags;
    QString area;
    QString derivedId;
};

// The fields of a task entry read from heading `h` of state `state`; its
// links to other entries and its stamps are set by the caller.
TaskEntry fileLoaderEntry(const OrgDocument &doc, int h, const QString &state, const FileLoaderHeadingContext &context,
                          QStringList &warnings)
{
    const OrgHeading &hd = doc.heading(h);
    TaskEntry e;
    e.heading = h;
    e.line = hd.line + 1;
    e.level = hd.level;
    e.state = state;
    e.priority = hd.priorityValue ? QString(QLatin1Char(hd.priorityValue)) : QString();
    e.title = doc.title(h);
    e.tags = context.ownTags;
    e.allTags = context.inheritedTags;
    e.body = bodyOf(doc, h);
    const std::span<const OrgProperty> drawer = doc.properties(h);
    e.properties.reserve(qsizetype(drawer.size()));
    for (const OrgProperty &p : drawer)
        e.properties.append({doc.string(p.key), doc.string(p.value)});
    e.fileId = doc.propertyValue(h, "ID").value_or(QString()).trimmed();
    e.derivedId = e.fileId.isEmpty() ? context.derivedId : QString();
    e.scheduled = planning(doc, h, OrgPlanningKind::Scheduled, warnings);
    e.deadline = planning(doc, h, OrgPlanningKind::Deadline, warnings);
    const OrgTimestamp closed = planning(doc, h, OrgPlanningKind::Closed, warnings);
    e.closed = DateText::localDateTime(closed);
    e.created = DateText::parseLocal(e.property(QStringLiteral("CREATED")));
    e.lastRepeat = DateText::parseLocal(e.property(QStringLiteral("LAST_REPEAT")));
    e.lastReviewed = DateText::parseLocal(e.property(QStringLiteral("LAST_REVIEWED")));
    e.addedToProject = DateText::parseLocal(e.property(QStringLiteral("ADDED_TO_PROJECT")));
    e.areaProperty = context.area;
    e.projectProperty = e.property(QStringLiteral("PROJECT")).trimmed();
    e.isProject = state == QLatin1String("PROJECT");
    e.isDone = hd.done;
    e.isFocus = FlagValue::isTrue(e.property(QStringLiteral("FOCUS")));
    e.evergreen = FlagValue::isTrue(e.property(QStringLiteral("EVERGREEN"))) || FlagValue::isTrue(e.property(QStringLiteral("ONGOING")));
    const QString recur = e.property(QStringLiteral("RECUR")).trimmed();
    if (!recur.isEmpty()) {
        e.recurring = true;
        e.frequency = recur.toLower();
    } else if (e.scheduled.repeater() || e.deadline.repeater()) {
        e.recurring = true;
        e.frequency = frequencyOf(e.scheduled.repeater() ? e.scheduled.repeater() : e.deadline.repeater());
    }
    return e;
}

} // namespace

namespace {

// The snapshot's fields that hold for the whole file, with its document.
std::shared_ptr<FileSnapshot> fileLoaderSnapshot(const FileLoader::Source &src, const GtdSettings &settings)
{
    auto snap = std::make_shared<FileSnapshot>();
    snap->path = src.path;
    snap->relPath = src.relPath;
    snap->workspace = src.workspace;
    snap->isInbox = src.relPath == QLatin1String("Inbox.org");
    snap->isMirror = src.relPath.startsWith(QLatin1String("Reminders/"));
    snap->fingerprint = src.fingerprint;
    snap->modified = src.modified;

    QStringList setupFiles;
    const OrgKeywords keywords = OrgSetupFile::keywordsFor(
        src.path, src.bytes, OrgKeywords(settings.todoKeywords, settings.doneKeywords), &setupFiles,
        &snap->setupNotAnswering);
    // The editor's document of these bytes reads as a new parse would when
    // it was parsed with the same keywords: a large file is parsed once.
    const bool parsedAlike = src.parsed && src.parsed->configuredKeywords() == keywords
        && (src.parsed->bytes().constData() == src.bytes.constData() || src.parsed->bytes() == src.bytes);
    const std::shared_ptr<const OrgDocument> doc =
        parsedAlike ? src.parsed : std::make_shared<const OrgDocument>(src.bytes, keywords);
    // Their stamps, each waited for at most the bound; one that does not
    // answer is recorded as unknown, so that once it answers it counts as
    // changed and the file is read again.
    const auto stamps = BoundedFileAccess::runEach<OrgFileFingerprint>(setupFiles, &OrgFileWriter::stat);
    for (qsizetype i = 0; i < setupFiles.size(); ++i)
        snap->setupFiles.append({setupFiles.at(i), stamps.at(size_t(i)).value_or(OrgFileFingerprint())});
    snap->document = doc;
    snap->fileTags = fileTagsOf(*doc);
    snap->fileArea = fileAreaOf(*doc);
    snap->folderArea = FileLoader::folderArea(src.relPath, settings);
    return snap;
}

// What each heading of a file takes from the headings above it, filled in
// file order (a parent before its children).
class FileLoaderInheritance
{
public:
    FileLoaderInheritance(const FileSnapshot &snap, int count)
        : m_snap(snap), m_area(size_t(count)), m_tags(size_t(count)), m_skipped(size_t(count), 0),
          m_archivedFile(snap.fileTags.contains(QLatin1String(kArchiveTag)))
    {
    }

    // Takes in heading `h`: its area and tags, own or inherited; false when
    // it lies in an archived tree (tagged ARCHIVE, or the file is) or in a
    // COMMENT tree, whose headings are no tasks, projects or counts, as
    // org's agenda skips both (they stay in the file as they are).
    bool take(const OrgDocument &doc, int h)
    {
        const OrgHeading &hd = doc.heading(h);
        const int parent = hd.parent;
        const QString ownArea = doc.propertyValue(h, "AREA").value_or(QString()).trimmed();
        m_area[size_t(h)] = !ownArea.isEmpty() ? ownArea : (parent >= 0 ? m_area[size_t(parent)] : QString());
        m_ownTags = doc.tags(h);
        QStringList inherited = m_ownTags;
        for (const QString &t : parent >= 0 ? m_tags[size_t(parent)] : m_snap.fileTags)
            if (!inherited.contains(t))
                inherited << t;
        m_tags[size_t(h)] = inherited;
        m_skipped[size_t(h)] = m_archivedFile || (parent >= 0 && m_skipped[size_t(parent)])
            || m_ownTags.contains(QLatin1String(kArchiveTag)) || !hd.comment.isNull();
        return !m_skipped[size_t(h)];
    }

    // The context of the heading taken last (`h`).
    FileLoaderHeadingContext context(int h, const QString &derivedId) const
    {
        return {m_ownTags, m_tags[size_t(h)], m_area[size_t(h)], derivedId};
    }

private:
    const FileSnapshot &m_snap;
    std::vector<QString> m_area;
    std::vector<QStringList> m_tags;
    std::vector<char> m_skipped;
    const bool m_archivedFile;
    QStringList m_ownTags;
};

// The nearest entry and the nearest project at or above each heading,
// filled in file order (a parent before its children), so that linking an
// entry costs the same at any depth.
class FileLoaderAncestry
{
public:
    explicit FileLoaderAncestry(int count) : m_entry(size_t(count), -1), m_project(size_t(count), -1) {}

    // Links entry `e` of heading `h` (under `parent`) to the nearest entry
    // above it and to the project above it.
    void link(TaskEntry &e, int parent) const
    {
        if (parent < 0)
            return;
        e.parentEntry = m_entry[size_t(parent)];
        e.projectEntry = m_project[size_t(parent)];
    }

    // Takes in heading `h`: `entry` is its entry's index (-1: none).
    void take(int h, int parent, int entry, bool isProject)
    {
        m_entry[size_t(h)] = entry >= 0 ? entry : (parent >= 0 ? m_entry[size_t(parent)] : -1);
        m_project[size_t(h)] = entry >= 0 && isProject ? entry : (parent >= 0 ? m_project[size_t(parent)] : -1);
    }

private:
    std::vector<int> m_entry;
    std::vector<int> m_project;
};

// An entry's text: its heading line to the end of its body.
QByteArrayView fileLoaderText(const OrgDocument &doc, const OrgHeading &hd)
{
    const qsizetype start = doc.lineStart(hd.line);
    return QByteArrayView(doc.bytes()).sliced(start, doc.lineStart(hd.bodyEnd) - start);
}

// The entries of the snapshot a file's new one replaces, by id, with the
// document they were read from: an entry whose text is byte for byte the
// same keeps its hash without hashing it again.
struct FileLoaderPrevious
{
    explicit FileLoaderPrevious(const FileSnapshot *previous)
        : snapshot(previous && previous->document ? previous : nullptr)
    {
        if (!snapshot)
            return;
        byId.reserve(snapshot->entries.size());
        for (qsizetype i = 0; i < snapshot->entries.size(); ++i)
            byId.insert(snapshot->entries.at(i).id(), i);
    }

    // The hash of `text` when the entry of that id had the same text.
    QByteArray hashOf(const QString &id, QByteArrayView text) const
    {
        if (!snapshot)
            return {};
        const auto it = byId.constFind(id);
        if (it == byId.constEnd())
            return {};
        const TaskEntry &old = snapshot->entries.at(*it);
        const OrgDocument &doc = *snapshot->document;
        if (old.heading < 0 || old.heading >= doc.headingCount())
            return {};
        return fileLoaderText(doc, doc.heading(old.heading)) == text ? old.contentHash : QByteArray();
    }

    const FileSnapshot *snapshot;
    QHash<QString, qsizetype> byId;
};

// The hash of an entry's text and when that text was first seen: kept from
// the snapshot it replaces (`before`) while the text is the same.
void fileLoaderStamp(TaskEntry &e, const OrgDocument &doc, const OrgHeading &hd, const FileLoader::Stamps &before,
                     const QDateTime &changedAt, const FileLoaderPrevious &previous)
{
    const QByteArrayView text = fileLoaderText(doc, hd);
    e.contentHash = previous.hashOf(e.id(), text);
    if (e.contentHash.isEmpty())
        e.contentHash = Sha256::hex(text);
    auto it = before.constFind(e.id());
    if (it != before.constEnd() && it->first == e.contentHash && it->second.isValid())
        e.updatedAt = it->second;
    else
        e.updatedAt = changedAt;
}

} // namespace

std::shared_ptr<FileSnapshot> FileLoader::load(const Source &src, const GtdSettings &settings, const FileSnapshot *previous)
{
    std::shared_ptr<FileSnapshot> snap = fileLoaderSnapshot(src, settings);
    const OrgDocument &doc = *snap->document;
    const QString workspaceId = settings.workspaces.value(src.workspace).id;
    const QStringList ids = OrgIds::ids(doc, workspaceId, src.relPath);

    Stamps before;
    if (previous) {
        before.reserve(previous->entries.size());
        for (const TaskEntry &e : previous->entries)
            before.insert(e.id(), {e.contentHash, e.updatedAt});
    }
    const QDateTime changedAt = previous ? QDateTime::currentDateTimeUtc() : src.modified;
    const FileLoaderPrevious unchanged(previous);

    const int count = doc.headingCount();
    FileLoaderAncestry ancestry(count);
    FileLoaderInheritance inheritance(*snap, count);
    snap->entries.reserve(count);
    for (int h = 0; h < count; ++h) {
        const OrgHeading &hd = doc.heading(h);
        if (hasUnclosedDrawer(doc, hd))
            snap->warnings << QStringLiteral("line %1: property drawer without :END:").arg(hd.bodyBegin + 1);
        const bool taken = inheritance.take(doc, h);
        QString state = taken ? doc.keyword(h) : QString();
        if (taken && state.isEmpty() && snap->isInbox && hd.level == 1 && settings.inboxPlainHeadings)
            state = QStringLiteral("TODO");
        if (state.isEmpty()) {
            ancestry.take(h, hd.parent, -1, false);
            continue;
        }
        TaskEntry e = fileLoaderEntry(doc, h, state, inheritance.context(h, ids.value(h)), snap->warnings);
        ancestry.link(e, hd.parent);
        fileLoaderStamp(e, doc, hd, before, changedAt, unchanged);
        ancestry.take(h, hd.parent, int(snap->entries.size()), e.isProject);
        snap->entries.append(std::move(e));
    }
    for (int ei = 0; ei < snap->entries.size(); ++ei)
        if (snap->entries.at(ei).projectEntry < 0 && !snap->entries.at(ei).projectProperty.isEmpty())
            snap->linkedByProperty.append(ei);
    snap->counts = MetricsFile::count(*snap);
    return snap;
}
