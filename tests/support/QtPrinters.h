#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <ostream>

// Readable GoogleTest output for the Qt values the tests compare.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QByteArray &bytes, std::ostream *os)
{
    *os << '"' << bytes.toStdString() << '"';
}

inline void PrintTo(const QDateTime &date, std::ostream *os)
{
    *os << date.toUTC().toString(Qt::ISODateWithMs).toStdString();
}
