/*
 * Reads one JSON row from halvornd into an ArchivedItem: ReplyReader fetches the named members,
 * and property values of differing JSON types are flattened to text.
 */
#include "review/ArchivedItem.h"

#include "data/NewRecordId.h"
#include "platform/ReplyReader.h"

#include <QJsonDocument>

namespace {
QString archivedPropertyText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        // Whole numbers are tried first because QString::number(double) keeps six significant
        // digits and would turn 1234567 into 1.23457e+06.
        if (const auto whole = ReplyReader::wholeNumber(value))
            return QString::number(*whole);
        return QString::number(value.toDouble());
    }
    if (value.isBool())
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (value.isNull())
        return QStringLiteral("<null>");
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}
} // namespace

ArchivedItem ArchivedItem::fromJson(const QJsonObject &row)
{
    using R = ReplyReader;
    ArchivedItem item;
    const auto taskId = R::optionalText(row, QStringLiteral("task_id"));
    // The model finds the highlighted row by id, so an entry without a task_id gets a made-up one.
    // taskId stays empty in that case, since restores are sent with it and halvornd would not know
    // the made-up value.
    item.id = taskId.value_or(NewRecordId::make());
    item.taskId = taskId.value_or(QString());
    item.title = R::text(row, QStringLiteral("title"));
    item.state = R::text(row, QStringLiteral("state"));
    item.area = R::text(row, QStringLiteral("area"));
    item.sourceFile = R::text(row, QStringLiteral("source_file"));
    item.archiveFile = R::text(row, QStringLiteral("archive_file"));
    item.archivedAt = R::text(row, QStringLiteral("archived_at"));
    item.archivedBy = R::text(row, QStringLiteral("archived_by"));
    const QJsonObject properties = R::object(row, QStringLiteral("properties"));
    for (auto it = properties.constBegin(); it != properties.constEnd(); ++it)
        item.properties.insert(it.key(), archivedPropertyText(it.value()));
    return item;
}
