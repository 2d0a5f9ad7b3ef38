/*
 * Reads people out of a JSON configuration reply, narrows such a list by a text, and strips blanks
 * from text. The three functions keep no state and leave their input unchanged.
 */
#include "kit/DelegateInfo.h"

#include <QJsonArray>
#include <QJsonObject>

std::optional<QList<DelegateInfo>> DelegateInfo::fromConfig(const QJsonValue &data)
{
    if (!data.isObject())
        return std::nullopt;
    const QJsonValue people = data.toObject().value(QStringLiteral("people"));
    if (!people.isArray())
        return std::nullopt;
    QList<DelegateInfo> result;
    for (const QJsonValue &entry : people.toArray()) {
        // One entry that is no object discards the whole result, even the people already read.
        if (!entry.isObject())
            return std::nullopt;
        const QJsonObject person = entry.toObject();
        const QJsonValue name = person.value(QStringLiteral("name"));
        // Only the type counts here: an empty string passes as a name.
        if (!name.isString())
            continue;
        DelegateInfo info;
        info.name = name.toString();
        const QJsonValue id = person.value(QStringLiteral("id"));
        info.id = id.isString() ? id.toString() : info.name;
        const QJsonValue email = person.value(QStringLiteral("email"));
        if (email.isString())
            info.email = email.toString();
        result.append(info);
    }
    return result;
}

QList<DelegateInfo> DelegateInfo::filtered(const QList<DelegateInfo> &people, const QString &text)
{
    if (text.isEmpty())
        return people;
    QList<DelegateInfo> result;
    for (const DelegateInfo &person : people) {
        if (person.name.contains(text, Qt::CaseInsensitive))
            result.append(person);
    }
    return result;
}

QString DelegateInfo::trimmedBlanks(const QString &text)
{
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype start = 0;
    qsizetype end = text.size();
    // For text made only of blanks, start runs up to end, the second loop has nothing left to do
    // and the result is empty.
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}
