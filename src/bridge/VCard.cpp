#include "bridge/VCard.h"

namespace {
QString unescape(QStringView raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c != QLatin1Char('\\') || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        const QChar next = raw[++i];
        if (next == QLatin1Char('n') || next == QLatin1Char('N'))
            out += QLatin1Char('\n');
        else
            out += next; // \, \; \\ and any other escaped character stand for themselves
    }
    return out;
}

// The pieces of a raw value between unescaped separators, escapes kept.
QList<QStringView> split(QStringView raw, QChar separator)
{
    QList<QStringView> parts;
    qsizetype begin = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] == QLatin1Char('\\')) {
            ++i;
        } else if (raw[i] == separator) {
            parts.append(raw.mid(begin, i - begin));
            begin = i + 1;
        }
    }
    parts.append(raw.mid(begin));
    return parts;
}
}

QString VCardProperty::text() const
{
    return unescape(value);
}

QStringList VCardProperty::components() const
{
    QStringList parts;
    for (QStringView part : split(value, QLatin1Char(';')))
        parts.append(unescape(part));
    return parts;
}

QList<QStringList> VCardProperty::componentLists() const
{
    QList<QStringList> lists;
    for (QStringView component : split(value, QLatin1Char(';'))) {
        QStringList values;
        for (QStringView item : split(component, QLatin1Char(',')))
            values.append(unescape(item));
        lists.append(values);
    }
    return lists;
}

QStringList VCardProperty::paramValues(const QString &paramName) const
{
    QStringList values;
    for (const auto &param : params)
        if (param.first == paramName)
            values.append(param.second);
    return values;
}

QStringList VCardProperty::types() const
{
    QStringList result;
    for (const auto &param : params)
        if (param.first == QLatin1String("TYPE") || param.second.isEmpty())
            result.append((param.second.isEmpty() ? param.first : param.second).toLower());
    return result;
}

const VCardProperty *VCard::first(const QString &name) const
{
    for (const VCardProperty &property : properties)
        if (property.name == name)
            return &property;
    return nullptr;
}

QList<const VCardProperty *> VCard::all(const QString &name) const
{
    QList<const VCardProperty *> result;
    for (const VCardProperty &property : properties)
        if (property.name == name)
            result.append(&property);
    return result;
}

const VCardProperty *VCard::inGroup(const QString &group, const QString &name) const
{
    if (group.isEmpty())
        return nullptr;
    for (const VCardProperty &property : properties)
        if (property.group == group && property.name == name)
            return &property;
    return nullptr;
}
