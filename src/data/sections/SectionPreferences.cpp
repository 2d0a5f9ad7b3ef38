/*
 * Converts a list of sections to JSON text and back by way of their titles. Reading is all or
 * nothing: one bad element discards the whole stored list.
 */
#include "data/sections/SectionPreferences.h"

#include <QJsonArray>
#include <QJsonDocument>

QString SectionPreferences::encode(const QList<SectionType> &sections)
{
    QJsonArray array;
    for (SectionType section : sections)
        array.append(SectionTypes::rawValue(section));
    QString text = QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
    // Qt writes the slash plain. JSON reads both forms as the same text, so decode() needs no step
    // to undo this.
    return text.replace(QLatin1Char('/'), QLatin1String("\\/"));
}

std::optional<QList<SectionType>> SectionPreferences::decode(const QVariant &stored)
{
    QByteArray bytes;
    if (stored.typeId() == QMetaType::QString)
        bytes = stored.toString().toUtf8();
    else if (stored.typeId() == QMetaType::QByteArray)
        bytes = stored.toByteArray();
    else
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    // A stored "[]" comes back as an empty list, which differs from nothing.
    QList<SectionType> sections;
    for (const QJsonValue &element : document.array()) {
        if (!element.isString())
            return std::nullopt;
        const auto section = SectionTypes::fromRawValue(element.toString());
        if (!section)
            return std::nullopt;
        sections.append(*section);
    }
    return sections;
}
