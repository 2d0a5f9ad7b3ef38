/*
 * Opens a halvornd reply with simdjson and turns single cells into Qt values. A cell of another
 * type gives nothing, or false for a flag, and the caller decides what that means for the row.
 * Elements and views point into the parser's memory, so the parser must outlive them and must not
 * parse again while they are in use.
 */
#include "data/CompactReply.h"

#include "data/ReplyDates.h"
#include "data/SocketReplyText.h"

QString CompactReply::Texts::of(std::string_view text)
{
    // Empty text gives a null QString and takes no place in the table.
    if (text.empty())
        return {};
    const auto it = m_texts.find(text);
    if (it != m_texts.end())
        return it->second;
    QString value = QString::fromUtf8(text.data(), qsizetype(text.size()));
    m_texts.emplace(text, value);
    return value;
}

std::optional<simdjson::dom::element> CompactReply::data(simdjson::dom::parser &parser, const QByteArray &reply)
{
    simdjson::dom::object envelope;
    // Read in place where the reply's buffer has the room past its end that
    // the parser may read (the socket client leaves it); else the parser
    // copies the reply into a buffer of its own first.
    const bool padded = reply.capacity() - reply.size() >= qsizetype(simdjson::SIMDJSON_PADDING);
    // simdjson's get() returns an error code, which is true on failure; a reply whose top level is
    // not an object ends here as well.
    if (parser.parse(reply.constData(), size_t(reply.size()), !padded).get_object().get(envelope))
        return std::nullopt;
    bool success = false;
    if (envelope["success"].get_bool().get(success) || !success)
        return std::nullopt;
    simdjson::dom::element data;
    if (envelope["data"].get(data))
        return std::nullopt;
    return data;
}

std::optional<std::string_view> CompactReply::string(simdjson::dom::element value)
{
    std::string_view text;
    if (value.get_string().get(text))
        return std::nullopt;
    return text;
}

QString CompactReply::text(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::optional<QString> CompactReply::optionalText(simdjson::dom::element value)
{
    const auto found = string(value);
    return found ? std::optional<QString>(text(*found)) : std::nullopt;
}

// Only an integer within the signed 64-bit range counts: 3 is accepted, while 3.0 and "3" give
// nothing.
std::optional<qint64> CompactReply::wholeNumber(simdjson::dom::element value)
{
    int64_t number = 0;
    if (value.get_int64().get(number))
        return std::nullopt;
    return number;
}

std::optional<QDateTime> CompactReply::date(simdjson::dom::element value)
{
    const auto found = string(value);
    if (!found)
        return std::nullopt;
    return ReplyDates::parseInternetDateTime(QByteArrayView(found->data(), qsizetype(found->size())));
}

// "t" gives true; "nil", "true" and the JSON value true give false, the last because it is not a
// string.
bool CompactReply::isSetFlag(simdjson::dom::element value)
{
    const auto found = string(value);
    return found && found->size() == 1 && (found->front() == 't' || found->front() == 'T');
}

std::optional<QJsonArray> CompactReply::objectArray(const QByteArray &reply)
{
    const auto object = SocketReplyText::object(reply);
    if (!object)
        return std::nullopt;
    return object->value(QStringLiteral("data")).toArray();
}
