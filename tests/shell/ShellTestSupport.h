#pragma once

#include "support/TempHome.h"

#include <QByteArray>
#include <QFile>
#include <QString>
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
