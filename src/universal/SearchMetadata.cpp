/*
 * Keeps each value either in a typed field or in the map, and reads it back so that callers can't
 * tell which. textField picks the field for a key, and insert and value both go through it, so
 * they agree on the place. A key is held in one place at a time, so equal contents also compare
 * equal member by member.
 */
#include "universal/SearchMetadata.h"

SearchMetadata::SearchMetadata(std::initializer_list<std::pair<QString, QVariant>> values)
{
    for (const auto &[key, value] : values)
        insert(key, value);
}

std::optional<QString> *SearchMetadata::textField(const QString &key)
{
    if (key == QLatin1String("state"))
        return &m_state;
    if (key == QLatin1String("area"))
        return &m_area;
    if (key == QLatin1String("project"))
        return &m_project;
    if (key == QLatin1String("matchLocation"))
        return &m_matchLocation;
    return nullptr;
}

const std::optional<QString> *SearchMetadata::textField(const QString &key) const
{
    return const_cast<SearchMetadata *>(this)->textField(key);
}

QVariant SearchMetadata::value(const QString &key) const
{
    if (const std::optional<QString> *field = textField(key); field && *field)
        return **field;
    if (key == QLatin1String("tags") && m_tags)
        return *m_tags;
    return m_other.value(key);
}

bool SearchMetadata::contains(const QString &key) const
{
    // A key stored with an invalid QVariant counts as missing.
    return value(key).isValid();
}

void SearchMetadata::insert(const QString &key, const QVariant &value)
{
    if (std::optional<QString> *field = textField(key)) {
        // Cleared before the type is known: a value of another type goes to the map, and value
        // would otherwise still find the old text first.
        field->reset();
        if (value.typeId() == QMetaType::QString) {
            *field = value.toString();
            m_other.remove(key);
            return;
        }
    } else if (key == QLatin1String("tags")) {
        m_tags.reset();
        if (value.typeId() == QMetaType::QStringList) {
            m_tags = value.toStringList();
            m_other.remove(key);
            return;
        }
    }
    m_other.insert(key, value);
}
