/*
 * Turns inbox sources into JSON and back. Encoding goes from encodeList through toJson for one
 * entry; decoding goes from decodeList through fromJson, which reads the keys through a
 * SourceReader that keeps the first error. One table pairs type values with their names and serves
 * both directions, so a name that was written can be read again. Decoding is strict: one bad entry
 * refuses the whole list, and the caller gets a text saying which entry and what was wrong.
 */
#include "data/inboxsources/InboxSource.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>

namespace {

struct TypeName
{
    InboxSource::SourceType type;
    const char *name;
};

// Searched by value in typeName and by name in typeFromName. A new SourceType needs a row here,
// otherwise it is written with an empty name, which fromJson then refuses.
constexpr TypeName typeNames[] = {
    {InboxSource::SourceType::gtdInbox, "gtd"},   {InboxSource::SourceType::reminders, "reminders"},
    {InboxSource::SourceType::email, "email"},    {InboxSource::SourceType::slack, "slack"},
    {InboxSource::SourceType::teams, "teams"},
};

// JSON numbers arrive as doubles, so being whole has to be tested by value: 993.0 passes, 1.5 does
// not.
bool isWholeSourceNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return false;
    const double d = value.toDouble();
    // The limit is 2 to the power 53, up to which a double holds each whole number exactly. It
    // also keeps the later cast to qint64 in range.
    return std::isfinite(d) && d == std::floor(d) && std::fabs(d) <= 9007199254740992.0;
}

// Reads the values of one entry, remembering the first key that is wrong.
class SourceReader
{
public:
    SourceReader(const QJsonObject &object) : m_object(object) {}

    // Gives an empty string after a failure, so fromJson can read on without a check per key and
    // ask failed() at the end. A JSON null counts as "not a text" here, not as missing.
    QString text(const char *key)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (!value.isString())
            fail(key, value.isUndefined() ? "missing" : "not a text");
        return value.toString();
    }
    bool flag(const char *key)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (!value.isBool())
            fail(key, value.isUndefined() ? "missing" : "not a boolean");
        return value.toBool();
    }
    // An absent key and a JSON null both mean "no value"; neither is an error. Only a present
    // value of another type fails.
    std::optional<QString> optionalText(const char *key)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        if (!value.isString())
            fail(key, "not a text");
        return value.toString();
    }
    std::optional<qint64> optionalInteger(const char *key)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        if (!isWholeSourceNumber(value))
            fail(key, "not a whole number");
        // After a failure this value is meaningless, but fromJson then drops the whole source.
        return qint64(value.toDouble());
    }
    std::optional<bool> optionalFlag(const char *key)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
        if (!value.isBool())
            fail(key, "not a boolean");
        return value.toBool();
    }
    bool failed() const { return !m_error.isEmpty(); }
    QString error() const { return m_error; }
    // Only the first failure is kept, so the message names the earliest bad key in reading order,
    // for example "id" missing, even when later keys are wrong too.
    void fail(const char *key, const char *why)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("\"%1\" %2").arg(QLatin1String(key), QLatin1String(why));
    }

private:
    // A reference, not a copy: the object must outlive the reader, as the parameter of fromJson
    // does.
    const QJsonObject &m_object;
    QString m_error;
};

} // namespace

QString InboxSource::typeName(SourceType type)
{
    for (const TypeName &entry : typeNames)
        if (entry.type == type)
            return QLatin1String(entry.name);
    return {};
}

// The comparison is exact and case-sensitive: "gtd" is found, "GTD" gives nothing.
std::optional<InboxSource::SourceType> InboxSource::typeFromName(const QString &name)
{
    for (const TypeName &entry : typeNames)
        if (name == QLatin1String(entry.name))
            return entry.type;
    return std::nullopt;
}

QJsonObject InboxSource::toJson() const
{
    QJsonObject o{
        {QStringLiteral("id"), id},
        {QStringLiteral("type"), typeName(type)},
        {QStringLiteral("name"), name},
        {QStringLiteral("subtitle"), subtitle},
        {QStringLiteral("enabled"), enabled},
        {QStringLiteral("icon"), icon},
        {QStringLiteral("colorHex"), colorHex},
        {QStringLiteral("sortOrder"), sortOrder},
    };
    // An unset optional adds no key instead of a null. A set but empty text is still written, so
    // the two stay distinct when read back.
    if (accountName)
        o.insert(QStringLiteral("accountName"), *accountName);
    if (listName)
        o.insert(QStringLiteral("listName"), *listName);
    if (imapServer)
        o.insert(QStringLiteral("imapServer"), *imapServer);
    if (imapPort)
        o.insert(QStringLiteral("imapPort"), *imapPort);
    if (imapUsername)
        o.insert(QStringLiteral("imapUsername"), *imapUsername);
    if (imapMailbox)
        o.insert(QStringLiteral("imapMailbox"), *imapMailbox);
    if (imapUseSSL)
        o.insert(QStringLiteral("imapUseSSL"), *imapUseSSL);
    if (imapKeychainServer)
        o.insert(QStringLiteral("imapKeychainServer"), *imapKeychainServer);
    return o;
}

std::optional<InboxSource> InboxSource::fromJson(const QJsonObject &object, QString *error)
{
    SourceReader read(object);
    InboxSource s;
    s.id = read.text("id");
    const QString type = read.text("type");
    s.name = read.text("name");
    s.subtitle = read.text("subtitle");
    s.enabled = read.flag("enabled");
    s.icon = read.text("icon");
    s.colorHex = read.text("colorHex");
    const QJsonValue order = object.value(QStringLiteral("sortOrder"));
    // An absent sortOrder keeps the default 0. Unlike the optional fields, a JSON null is refused
    // here, since null is not undefined.
    if (!order.isUndefined()) {
        if (isWholeSourceNumber(order))
            s.sortOrder = qint64(order.toDouble());
        else
            read.fail("sortOrder", "not a whole number");
    }
    s.accountName = read.optionalText("accountName");
    s.listName = read.optionalText("listName");
    s.imapServer = read.optionalText("imapServer");
    s.imapPort = read.optionalInteger("imapPort");
    s.imapUsername = read.optionalText("imapUsername");
    s.imapMailbox = read.optionalText("imapMailbox");
    s.imapUseSSL = read.optionalFlag("imapUseSSL");
    s.imapKeychainServer = read.optionalText("imapKeychainServer");
    // The type name is looked up only when the reading went well; a missing or non-text type has
    // been reported by then, and an empty name would add nothing.
    if (!read.failed()) {
        if (const auto t = typeFromName(type))
            s.type = *t;
        else
            read.fail("type", "is not a known source type");
    }
    // Checked again because the type lookup above can fail as well.
    if (read.failed()) {
        if (error)
            *error = read.error();
        return std::nullopt;
    }
    return s;
}

QByteArray InboxSource::encodeList(const QList<InboxSource> &sources)
{
    QJsonArray array;
    for (const InboxSource &source : sources)
        array.append(source.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// An empty array is valid and gives an empty list, which callers must tell apart from nothing.
std::optional<QList<InboxSource>> InboxSource::decodeList(const QByteArray &bytes, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        if (error)
            *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                   : QStringLiteral("not a JSON array");
        return std::nullopt;
    }
    QList<InboxSource> sources;
    const QJsonArray array = document.array();
    for (qsizetype i = 0; i < array.size(); ++i) {
        QString why;
        // For an entry that is not an object fromJson is not called, so the reason stays empty and
        // the message below fills in "not an object".
        const auto source = array.at(i).isObject() ? fromJson(array.at(i).toObject(), &why) : std::nullopt;
        if (!source) {
            // The index counts from zero: a third entry without a name reports entry 2: "name"
            // missing.
            if (error)
                *error = QStringLiteral("entry %1: %2").arg(i).arg(why.isEmpty() ? QStringLiteral("not an object") : why);
            return std::nullopt;
        }
        sources.append(*source);
    }
    return sources;
}
