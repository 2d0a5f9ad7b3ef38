#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Runs a program to its end with TZ set to a zone with summer time
// (Europe/Berlin), so that two readers of one file compare local times in
// the same zone (or in a zone of the caller's choice); expects it to
// succeed and gives its standard output.
class ZonedProcess
{
public:
    static QByteArray run(const QString &program, const QStringList &args);
    // The same with TZ set to `zone`.
    static QByteArray runIn(const QString &zone, const QString &program, const QStringList &args);
};
