#pragma once

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <ostream>

// Readable GoogleTest output for the Qt values the data tests compare.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QDateTime &date, std::ostream *os)
{
    *os << date.toUTC().toString(Qt::ISODateWithMs).toStdString();
}
