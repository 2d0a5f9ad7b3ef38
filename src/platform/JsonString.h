#pragma once

#include <QByteArray>
#include <QStringView>

// A JSON string literal appended to a buffer, as both daemons write their
// replies: the quotes, \" \\ \b \f \n \r \t, other control characters and
// unpaired surrogates as \u00XX / \uXXXX with lower-case hex, everything else
// as UTF-8 (byte for byte what QJsonDocument writes), and "/" as "\/" where
// the peer expects that.
class JsonString
{
public:
    enum class Slash { plain, escaped };
    static void append(QByteArray &out, QStringView text, Slash slash = Slash::plain);
};
