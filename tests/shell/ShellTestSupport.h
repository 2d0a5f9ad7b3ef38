#pragma once

#include "base/Logger.h"
#include "support/TempHome.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <gtest/gtest.h>

// Writes an executable shell script under the home's "res" folder, the
// resources folder the tests give the supervisor.
inline void writeDaemonScript(const TempHome &home, const QString &name, const QByteArray &body)
{
    const QString relative = QStringLiteral("res/") + name;
    ASSERT_TRUE(home.writeFile(relative, "#!/bin/sh\n" + body + "\n"));
    QFile::setPermissions(home.filePath(relative),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A child that counts its starts in $HOME/<tag>.starts and runs until ended.
inline QByteArray countingChild(const QByteArray &tag)
{
    return "echo start >> \"$HOME/" + tag + ".starts\"\n"
           "trap 'exit 0' TERM\n"
           "while :; do sleep 0.1; done";
}

// While alive, console lines of the data layer that start with one of the
// prefixes are also written to the Logger, so a test reads them in order
// with the lifecycle lines. Main thread; one at a time.
class ConsoleIntoLogger
{
public:
    explicit ConsoleIntoLogger(QStringList prefixes)
    {
        s_prefixes = std::move(prefixes);
        s_previous = qInstallMessageHandler(&ConsoleIntoLogger::handle);
    }
    ~ConsoleIntoLogger() { qInstallMessageHandler(s_previous); }
    ConsoleIntoLogger(const ConsoleIntoLogger &) = delete;
    ConsoleIntoLogger &operator=(const ConsoleIntoLogger &) = delete;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        for (const QString &prefix : std::as_const(s_prefixes)) {
            if (message.startsWith(prefix)) {
                Logger::lifecycle(message);
                break;
            }
        }
        if (s_previous)
            s_previous(type, context, message);
    }
    static inline QStringList s_prefixes;
    static inline QtMessageHandler s_previous = nullptr;
};
