/*
 * Narrows a reply's whole number to 32 unsigned bits.
 */
#include "data/JsonNumbers.h"

#include "platform/ReplyReader.h"

#include <limits>

std::optional<quint32> JsonNumbers::unsigned32(const QJsonValue &value)
{
    const auto whole = ReplyReader::wholeNumber(value);
    // Checked before the cast, which would wrap 4294967296 to 0.
    if (!whole || *whole < 0 || *whole > qint64(std::numeric_limits<quint32>::max()))
        return std::nullopt;
    return quint32(*whole);
}
