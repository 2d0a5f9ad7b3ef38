/*
 * Turns the level-1 headings of a parsed document into records, and records into reply objects.
 * read() gets the heading ids from OrgIds and hands each level-1 heading with its id to record(),
 * which takes the properties from the drawer, the title from titleRange() and the content from the
 * unescaped body. A missing or unknown type or status gets a fallback, so a record holds a known
 * value there. toJson() then writes absent optional texts as null.
 */
#include "halvornd/references/ReferenceReader.h"
#include "platform/FlagValue.h"

#include "halvornd/org/OrgIds.h"
#include "halvornd/store/DateText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

// Undoes the escapes body text gets when it is written: a leading blank
// before a line that would be a heading, a leading `,` before a line that
// would open or close a drawer or a block.
QString unescapedBody(const QString &stored)
{
    static const QRegularExpression heading(QStringLiteral(R"(^ \*+([ \t]|$))"));
    static const QRegularExpression drawer(QStringLiteral(R"(^,[ \t]*:[^\s:]+:[ \t]*$)"));
    static const QRegularExpression block(QStringLiteral(R"(^,[ \t]*#\+)"));
    QStringList lines = QString(stored).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    for (QString &line : lines) {
        // Takes one character off, so " ** x" becomes "** x" and ",:END:" becomes ":END:". A line
        // with two blanks before the star matches none of the patterns and stays as it is.
        if (heading.match(line).hasMatch() || drawer.match(line).hasMatch() || block.match(line).hasMatch())
            line.remove(0, 1);
    }
    return lines.join(QLatin1Char('\n')).trimmed();
}

// A type for a heading written by hand without REF_TYPE.
QString typeOf(const QString &stored, const std::optional<QString> &uri)
{
    const QString t = stored.trimmed().toLower();
    if (ReferenceReader::isType(t))
        return t;
    const QString u = uri.value_or(QString()).toLower();
    if (u.startsWith(QLatin1String("file://")) || u.startsWith(QLatin1Char('/')))
        return QStringLiteral("file");
    if (u.startsWith(QLatin1String("message://")))
        return QStringLiteral("email");
    if (u.contains(QLatin1String("://")))
        return QStringLiteral("url");
    return QStringLiteral("note");
}


QJsonValue textOrNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

bool ReferenceReader::isType(const QString &type)
{
    return type == QLatin1String("file") || type == QLatin1String("url") || type == QLatin1String("note")
        || type == QLatin1String("email") || type == QLatin1String("event");
}

bool ReferenceReader::isStatus(const QString &status)
{
    return status == QLatin1String("inbox") || status == QLatin1String("filed") || status == QLatin1String("archived");
}

OrgRange ReferenceReader::titleRange(const OrgDocument &doc, int heading)
{
    const OrgHeading &h = doc.heading(heading);
    qsizetype start = h.title.start;
    if (!h.keyword.isNull())
        start = h.keyword.start;
    else if (!h.priority.isNull())
        start = h.priority.start;
    // Keeps the length from going negative when the title ends before that start; the range is
    // then empty.
    const qsizetype end = std::max(start, h.title.end());
    return OrgRange{start, end - start};
}

QList<ReferenceRecord> ReferenceReader::read(const OrgDocument &doc, const QString &path, const QString &workspaceId)
{
    QList<ReferenceRecord> out;
    // The list is indexed like the document's headings, so h picks the matching id even though
    // deeper headings are skipped below.
    const QStringList ids = OrgIds::ids(doc, workspaceId, QStringLiteral("References.org"));
    for (int h = 0; h < doc.headingCount(); ++h) {
        if (doc.heading(h).level == 1)
            out.append(record(doc, h, path, ids.value(h)));
    }
    return out;
}

ReferenceRecord ReferenceReader::record(const OrgDocument &doc, int h, const QString &path, const QString &derivedId)
{
    auto prop = [&](const char *key) { return doc.propertyValue(h, key); };
    auto nonEmpty = [&](const char *key) -> std::optional<QString> {
        const QString v = prop(key).value_or(QString()).trimmed();
        return v.isEmpty() ? std::nullopt : std::optional<QString>(v);
    };
    ReferenceRecord r;
    r.path = path;
    r.heading = h;
    r.line = doc.heading(h).line + 1;
    r.fileId = prop("ID").value_or(QString()).trimmed();
    // A stored ID leaves derivedId empty, so a filled derivedId marks a reference whose id is not
    // yet in its drawer.
    r.derivedId = r.fileId.isEmpty() ? derivedId : QString();
    r.title = doc.string(titleRange(doc, h)).trimmed();
    r.uri = nonEmpty("REF_URI");
    r.type = typeOf(prop("REF_TYPE").value_or(QString()), r.uri);
    const QString body = unescapedBody(doc.string(doc.bodyRange(h)));
    // An empty body leaves content unset, which the reply shows as null rather than as an empty
    // string.
    if (!body.isEmpty())
        r.content = body;
    const QString status = prop("REF_STATUS").value_or(QString()).trimmed().toLower();
    // A missing or unknown status reads as inbox, so later code can rely on one of the three
    // values.
    r.status = isStatus(status) ? status : QStringLiteral("inbox");
    r.tags = doc.tags(h);
    r.areaId = prop("AREA").value_or(QString()).trimmed();
    r.projectId = prop("PROJECT").value_or(QString()).trimmed();
    r.taskIds = prop("REF_TASKS").value_or(QString()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QJsonDocument metadata = QJsonDocument::fromJson(prop("REF_METADATA").value_or(QString()).toUtf8());
    // Text that is not valid JSON, or that holds an array, leaves metadata an empty object.
    if (metadata.isObject())
        r.metadata = metadata.object();
    r.created = DateText::parseLocal(prop("CREATED").value_or(QString()).trimmed());
    r.modified = DateText::parseLocal(prop("MODIFIED").value_or(QString()).trimmed());
    r.accessed = DateText::parseLocal(prop("ACCESSED").value_or(QString()).trimmed());
    r.lastVerified = DateText::parseLocal(prop("LAST_VERIFIED").value_or(QString()).trimmed());
    r.broken = FlagValue::isTrue(prop("BROKEN").value_or(QString()));
    // A BROKEN_REASON left over on a reference that is not broken is ignored.
    if (r.broken)
        r.brokenReason = nonEmpty("BROKEN_REASON");
    return r;
}

QJsonObject ReferenceReader::toJson(const ReferenceRecord &r)
{
    // The links appear twice in the reply, nested under links and flat beside it; both places are
    // filled from the same values.
    const QJsonArray taskIds = QJsonArray::fromStringList(r.taskIds);
    return QJsonObject{
        {QStringLiteral("ref_id"), r.id()},
        {QStringLiteral("id"), r.id()},
        {QStringLiteral("type"), r.type},
        {QStringLiteral("title"), r.title},
        {QStringLiteral("uri"), textOrNull(r.uri)},
        {QStringLiteral("content"), textOrNull(r.content)},
        {QStringLiteral("status"), r.status},
        {QStringLiteral("tags"), QJsonArray::fromStringList(r.tags)},
        {QStringLiteral("links"), QJsonObject{{QStringLiteral("area_id"), r.areaId},
                                              {QStringLiteral("project_id"), r.projectId},
                                              {QStringLiteral("task_ids"), taskIds}}},
        {QStringLiteral("area_id"), r.areaId},
        {QStringLiteral("project_id"), r.projectId},
        {QStringLiteral("task_ids"), taskIds},
        {QStringLiteral("metadata"), r.metadata},
        {QStringLiteral("created_at"), DateText::replyOrNull(r.created)},
        {QStringLiteral("modified_at"), DateText::replyOrNull(r.modified)},
        {QStringLiteral("accessed_at"), DateText::replyOrNull(r.accessed)},
        {QStringLiteral("last_verified_at"), DateText::replyOrNull(r.lastVerified)},
        {QStringLiteral("is_broken"), r.broken},
        {QStringLiteral("broken_reason"), textOrNull(r.brokenReason)},
        {QStringLiteral("file"), r.path},
        {QStringLiteral("line"), r.line},
    };
}
