#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

// Typed access to a request's "params", the one reader every module shares
// (gtd's Params, config's ConfigParams): the forms each kind accepts are
// ParamCoercion's; whether a member is required, and the refusal, are
// decided here. A refusal is the module's own exception, made by the
// function given to the constructor: missing_param when a required member
// is absent (or null), invalid_param when its value has a form that cannot
// be taken.
class ParamReader
{
public:
    // Makes the exception a module answers a refused parameter with.
    using Refusal = std::exception_ptr (*)(const QString &code, const QString &message);
    // The refusal by an exception built from (code, message).
    template <typename Error>
    static std::exception_ptr refusalAs(const QString &code, const QString &message)
    {
        return std::make_exception_ptr(Error(code, message));
    }

    ParamReader(QJsonObject object, Refusal refusal) : m_object(std::move(object)), m_refusal(refusal) {}

    bool has(const QString &name) const { return m_object.contains(name); }
    const QJsonObject &object() const { return m_object; }

    // Ids: text, or a JSON number turned into its decimal text; trimmed.
    QString requiredId(const QString &name) const;
    std::optional<QString> optionalId(const QString &name) const;

    // Texts: a string; null reads as "" (a clearing).
    QString requiredText(const QString &name) const;
    std::optional<QString> optionalText(const QString &name) const;

    // Flags: see ParamCoercion::flag; null reads as false.
    std::optional<bool> optionalFlag(const QString &name) const;
    bool requiredFlag(const QString &name) const;

    // Lists of texts: an array of strings, one string (a one-element list),
    // or null (empty); at most MaxListItems items.
    std::optional<QStringList> optionalTextList(const QString &name) const;
    QStringList requiredTextList(const QString &name) const;
    // A heading's tags: a list of texts of at most MaxTags tags, each at
    // most MaxTagLength characters.
    std::optional<QStringList> optionalTags(const QString &name) const;

    static constexpr qsizetype MaxListItems = 10000;
    static constexpr qsizetype MaxTags = 100;
    static constexpr qsizetype MaxTagLength = 200;

    // Whole numbers: a JSON number without fraction, or a decimal string.
    std::optional<qint64> optionalInteger(const QString &name) const;

    // An object; absent or null: none.
    std::optional<QJsonObject> optionalObject(const QString &name) const;

protected:
    [[noreturn]] void refuse(const QString &code, const QString &message) const;

private:
    [[noreturn]] void refuseMissing(const QString &name) const;
    // `name`, when the request has that member (null included); refused as missing otherwise.
    const QString &present(const QString &name) const;
    // A member read with `coerce`: none when absent (or null, when
    // `nullIsAbsent`); invalid_param when its value has another form.
    template <typename T>
    std::optional<T> member(const QString &name, std::optional<T> (*coerce)(const QJsonValue &), const char *expected,
                            bool nullIsAbsent) const;

    QJsonObject m_object;
    Refusal m_refusal;
};
