/*
 * Turns one halvornd reference object into a GTDReferenceModel and gives the texts and order that
 * lists of references need. fromJson maps the type and status words to enums through typeFrom and
 * statusFrom, and typeText and statusText map them back. The two directions must keep the same
 * words, or a value would change on its way through.
 */
#include "data/GTDReferenceModel.h"

#include "data/NewRecordId.h"
#include "data/ReplyDates.h"
#include "platform/ReplyReader.h"

#include <algorithm>
#include <limits>

namespace {

// An unknown or missing type becomes file, so its original word is lost: "pdf" would come back
// from typeText as "file".
GTDReferenceType typeFrom(const QString &text)
{
    static const std::pair<const char *, GTDReferenceType> types[] = {
        {"file", GTDReferenceType::file},   {"url", GTDReferenceType::url},
        {"note", GTDReferenceType::note},   {"email", GTDReferenceType::email},
        {"event", GTDReferenceType::event},
    };
    for (const auto &[name, type] : types) {
        if (text == QLatin1String(name))
            return type;
    }
    return GTDReferenceType::file;
}

// Any word other than "filed" or "archived", an empty one included, counts as inbox.
GTDReferenceStatus statusFrom(const QString &text)
{
    if (text == QLatin1String("filed"))
        return GTDReferenceStatus::filed;
    if (text == QLatin1String("archived"))
        return GTDReferenceStatus::archived;
    return GTDReferenceStatus::inbox;
}

} // namespace

GTDReferenceModel GTDReferenceModel::fromJson(const QJsonObject &o)
{
    using R = ReplyReader;
    GTDReferenceModel r;
    const auto refId = R::optionalText(o, QStringLiteral("ref_id"));
    // Without a "ref_id" the record still gets an id of its own, but refId stays empty, which
    // shows that halvornd gave none.
    r.id = refId ? *refId : NewRecordId::make();
    r.refId = refId.value_or(QString());
    r.type = typeFrom(R::text(o, QStringLiteral("type")));
    r.title = R::text(o, QStringLiteral("title"));
    r.uri = R::optionalText(o, QStringLiteral("uri"));
    r.content = R::optionalText(o, QStringLiteral("content"));
    r.status = statusFrom(R::text(o, QStringLiteral("status")));
    r.tags = R::texts(o, QStringLiteral("tags"));
    r.metadata = R::object(o, QStringLiteral("metadata"));
    r.isBroken = R::boolean(o, QStringLiteral("is_broken"), false);
    r.brokenReason = R::optionalText(o, QStringLiteral("broken_reason"));
    const QJsonValue links = o.value(QStringLiteral("links"));
    // When "links" is missing or not an object, the link ids are read from the reference's own top
    // level instead.
    r.links = GTDReferenceLinks::fromJson(links.isObject() ? links.toObject() : o);
    r.createdAt = ReplyDates::iso(o, QStringLiteral("created_at"));
    r.modifiedAt = ReplyDates::iso(o, QStringLiteral("modified_at"));
    r.accessedAt = ReplyDates::iso(o, QStringLiteral("accessed_at"));
    r.lastVerifiedAt = ReplyDates::iso(o, QStringLiteral("last_verified_at"));
    return r;
}

bool GTDReferenceModel::hasLinks() const
{
    return !links.areaId.isEmpty() || !links.projectId.isEmpty() || !links.taskIds.isEmpty();
}

QString GTDReferenceModel::displaySubtitle() const
{
    QStringList parts;
    // A project hides the area, and linked tasks add nothing here although hasLinks counts them. A
    // reference with a project, an area and the tags a and b gives "Project · a, b"; one with no
    // project, area or tags gives an empty text.
    if (!links.projectId.isEmpty())
        parts << QStringLiteral("Project");
    else if (!links.areaId.isEmpty())
        parts << QStringLiteral("Area");
    if (!tags.isEmpty())
        parts << tags.join(QStringLiteral(", "));
    return parts.join(QStringLiteral(" \u00B7 "));
}

QList<GTDReferenceModel> GTDReferenceModel::sortedByDate(QList<GTDReferenceModel> references)
{
    // Undated references get the smallest key and so go last. With one modified at 300 and created
    // at 100, and another only created at 200, the keys are 300 and 200, and the first leads.
    const auto key = [](const GTDReferenceModel &r) -> qint64 {
        if (r.modifiedAt)
            return r.modifiedAt->toMSecsSinceEpoch();
        if (r.createdAt)
            return r.createdAt->toMSecsSinceEpoch();
        return std::numeric_limits<qint64>::min();
    };
    // Newest first; references with equal keys keep their given order. The comparison must stay
    // strict, as std::stable_sort requires.
    std::stable_sort(references.begin(), references.end(),
                     [&key](const GTDReferenceModel &a, const GTDReferenceModel &b) { return key(a) > key(b); });
    return references;
}

QString GTDReferenceModel::typeText(GTDReferenceType type)
{
    switch (type) {
    case GTDReferenceType::file: return QStringLiteral("file");
    case GTDReferenceType::url: return QStringLiteral("url");
    case GTDReferenceType::note: return QStringLiteral("note");
    case GTDReferenceType::email: return QStringLiteral("email");
    case GTDReferenceType::event: return QStringLiteral("event");
    }
    return QStringLiteral("file");
}

QString GTDReferenceModel::statusText(GTDReferenceStatus status)
{
    switch (status) {
    case GTDReferenceStatus::inbox: return QStringLiteral("inbox");
    case GTDReferenceStatus::filed: return QStringLiteral("filed");
    case GTDReferenceStatus::archived: return QStringLiteral("archived");
    }
    return QStringLiteral("inbox");
}
