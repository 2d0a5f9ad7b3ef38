#pragma once

#include <QJsonValue>
#include <QtGlobal>

#include <optional>

// Whole numbers out of decoded JSON: a number with no fractional part that
// fits the asked-for range; anything else (text, a fraction, out of range)
// gives nothing.
class JsonNumbers
{
public:
    static std::optional<qint64> wholeNumber(const QJsonValue &value);
    static std::optional<quint32> unsigned32(const QJsonValue &value);
};
