#pragma once

#include <QDebug>
#include <QString>

// The data layer's clients and stores write their log lines at info level.
namespace InfoLog {

inline void log(const QString &line)
{
    qInfo().noquote() << line;
}

} // namespace InfoLog
