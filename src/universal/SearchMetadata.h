#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The kind-specific values of a search hit, by key, like a dictionary of
// any values. The keys every task hit carries ("state", "area", "project",
// "tags", "matchLocation") are held as plain fields, so building thousands
// of hits per keystroke allocates nothing for them; any other key, or one of
// those with a value of another type, lives in a map.
class SearchMetadata
{
public:
    SearchMetadata() = default;
    SearchMetadata(std::initializer_list<std::pair<QString, QVariant>> values);

    // An invalid QVariant for a missing key.
    QVariant value(const QString &key) const;
    bool contains(const QString &key) const;
    void insert(const QString &key, const QVariant &value);
    // The "state" entry when it is a text (no variant made).
    const std::optional<QString> &state() const { return m_state; }

    bool operator==(const SearchMetadata &) const = default;

private:
    std::optional<QString> *textField(const QString &key);
    const std::optional<QString> *textField(const QString &key) const;

    std::optional<QString> m_state;
    std::optional<QString> m_area;
    std::optional<QString> m_project;
    std::optional<QString> m_matchLocation;
    std::optional<QStringList> m_tags;
    QVariantMap m_other;
};
