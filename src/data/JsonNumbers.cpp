#include "data/JsonNumbers.h"

#include <cmath>
#include <limits>

std::optional<qint64> JsonNumbers::wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    constexpr qint64 sentinel = std::numeric_limits<qint64>::min();
    const qint64 whole = value.toInteger(sentinel);
    if (whole == sentinel && value.toDouble() != double(sentinel))
        return std::nullopt;
    return whole;
}

std::optional<quint32> JsonNumbers::unsigned32(const QJsonValue &value)
{
    const auto whole = wholeNumber(value);
    if (!whole || *whole < 0 || *whole > qint64(std::numeric_limits<quint32>::max()))
        return std::nullopt;
    return quint32(*whole);
}
