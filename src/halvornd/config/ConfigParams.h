#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// The parameters of one config request, read with the coercions every
// module shares (ParamCoercion). Readers throw ConfigError: missing_param
// when a required member is absent (or null), invalid_param when its type
// cannot be taken.
class ConfigParams
{
public:
    explicit ConfigParams(QJsonObject object) : m_object(std::move(object)) {}

    bool has(const QString &name) const { return m_object.contains(name); }
    const QJsonObject &object() const { return m_object; }

    // Ids: text, or a JSON number turned into its decimal text.
    QString requiredId(const QString &name) const;
    std::optional<QString> optionalId(const QString &name) const;

    // Texts: a string; null reads as "" (a clearing); anything else is refused.
    QString requiredText(const QString &name) const;
    std::optional<QString> optionalText(const QString &name) const;

    // Flags: see ParamCoercion::flag.
    std::optional<bool> optionalFlag(const QString &name) const;
    bool requiredFlag(const QString &name) const;

    // Lists of texts: an array of strings, one string (a one-element list),
    // or null (empty).
    std::optional<QStringList> optionalTextList(const QString &name) const;
    QStringList requiredTextList(const QString &name) const;

    // Whole numbers: a JSON number without fraction, or a decimal string.
    std::optional<qint64> optionalInteger(const QString &name) const;

private:
    QJsonObject m_object;
};
