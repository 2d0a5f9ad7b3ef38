/*
 * Starts a child with a copy of this process's environment in which only TZ is replaced, so the
 * test's own zone stays as it is.
 */
#include "support/ZonedProcess.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

QByteArray ZonedProcess::run(const QString &program, const QStringList &args)
{
    return runIn(QStringLiteral("Europe/Berlin"), program, args);
}

QByteArray ZonedProcess::runIn(const QString &zone, const QString &program, const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TZ"), zone);
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    // EXPECT records a failure without returning, so the caller still gets whatever was printed.
    EXPECT_TRUE(process.waitForFinished(120000)) << qPrintable(program);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().constData();
    return process.readAllStandardOutput();
}
