#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <stdexcept>

// Typed access to a request's "params", the one reader both daemons share
// (halvornd's Params and ConfigParams, the bridge's BridgeParams). Whether a
// member is required, and the refusal, are decided here; the forms each kind
// accepts depend on the mode the daemon chose:
// - Lenient (halvornd): the forms of ParamCoercion ("7" for a whole number,
//   a number for an id, one text for a list, "yes"/"on" for a flag); null
//   reads as "" for a text, false for a flag and an empty list; a list has
//   at most MaxListItems items. Refusals name the kinds "text", "a flag".
// - Strict (the bridge): only the JSON kind asked for (a string, an integer
//   literal, true/false, an array of strings); null is none, like an absent
//   member. Refusals name the kinds "a text", "true or false".
// A refusal is the daemon's own exception, made by the function given to the
// constructor: missing_param when a required member is absent (or null),
// invalid_param, "Invalid parameter: <name> must be <kind>", when its value
// has a form that cannot be taken.
class ParamReader
{
public:
    enum class Mode { Lenient, Strict };

    // The refusal of a reader that was given no exception of its own; what()
    // is the message.
    class Refusal : public std::runtime_error
    {
    public:
        Refusal(const QString &code, const QString &message)
            : std::runtime_error(message.toStdString())
            , m_code(code)
        {
        }
        const QString &code() const { return m_code; }

    private:
        QString m_code;
    };

    // Makes the exception a daemon answers a refused parameter with.
    using RefusalMaker = std::exception_ptr (*)(const QString &code, const QString &message);
    // The refusal by an exception built from (code, message).
    template <typename Error>
    static std::exception_ptr refusalAs(const QString &code, const QString &message)
    {
        return std::make_exception_ptr(Error(code, message));
    }

    ParamReader(QJsonObject object, Mode mode, RefusalMaker refusal = &refusalAs<Refusal>)
        : m_object(std::move(object))
        , m_mode(mode)
        , m_refusal(refusal)
    {
    }

    bool has(const QString &name) const { return m_object.contains(name); }
    const QJsonObject &object() const { return m_object; }
    Mode mode() const { return m_mode; }

    // Ids: text, or (lenient) a JSON number turned into its decimal text; trimmed.
    QString requiredId(const QString &name) const;
    std::optional<QString> optionalId(const QString &name) const;

    // Texts: a string; null reads as "" (a clearing) when lenient.
    QString requiredText(const QString &name) const;
    std::optional<QString> optionalText(const QString &name) const;

    // Flags: true/false, or (lenient) see ParamCoercion::flag, null reading as false.
    std::optional<bool> optionalFlag(const QString &name) const;
    bool requiredFlag(const QString &name) const;

    // Lists of texts: an array of strings, or (lenient) one string (a
    // one-element list) or null (empty), at most MaxListItems items.
    std::optional<QStringList> optionalTextList(const QString &name) const;
    QStringList requiredTextList(const QString &name) const;
    // A heading's tags: a list of texts of at most MaxTags tags, each at
    // most MaxTagLength characters.
    std::optional<QStringList> optionalTags(const QString &name) const;

    static constexpr qsizetype MaxListItems = 10000;
    static constexpr qsizetype MaxTags = 100;
    static constexpr qsizetype MaxTagLength = 200;

    // Whole numbers: an integer JSON number, or (lenient) any JSON number
    // without fraction or a decimal string.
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
    bool strict() const { return m_mode == Mode::Strict; }

    QJsonObject m_object;
    Mode m_mode;
    RefusalMaker m_refusal;
};
