#pragma once

#include <QJsonValue>
#include <QtGlobal>

#include <optional>

// Unsigned 32-bit counts and ids (IMAP UIDs, message counts) out of decoded
// JSON, read with the one whole-number reader of replies
// (ReplyReader::wholeNumber); anything else (text, a fraction, out of
// range) gives nothing.
class JsonNumbers
{
public:
    static std::optional<quint32> unsigned32(const QJsonValue &value);
};
