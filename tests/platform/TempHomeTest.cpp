/*
 * Notes the environment, lets a temporary home live in an inner block to check its paths and
 * files, then checks what its destruction leaves behind.
 */
#include "support/TempHome.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

TEST(TempHome, PointsHomeAndXdgInsideAndRestoresThem)
{
    const QByteArray homeBefore = qgetenv("HOME");
    // Asked apart from the value, since qgetenv compares equal for an unset variable and an empty
    // one.
    const bool cacheWasSet = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    QString path;
    {
        TempHome home;
        path = home.path();
        EXPECT_TRUE(QFileInfo(path).isDir());
        // Tests bind Unix sockets below this path, and a socket address has room for only about a
        // hundred bytes.
        EXPECT_LT(path.size(), 30);
        EXPECT_EQ(QDir::homePath(), path);
        EXPECT_EQ(qgetenv("XDG_CONFIG_HOME"), QFile::encodeName(path + QStringLiteral("/.config")));
        EXPECT_TRUE(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation).startsWith(path));

        ASSERT_TRUE(home.writeFile(QStringLiteral("a/b/c.txt"), "hello"));
        EXPECT_EQ(home.readFile(QStringLiteral("a/b/c.txt")), "hello");
        EXPECT_EQ(home.filePath(QStringLiteral("a/b/c.txt")), path + QStringLiteral("/a/b/c.txt"));

        TempHome other;   // two homes never share a folder
        EXPECT_NE(other.path(), path);
    }
    // Locals die in reverse order, other before home, so HOME must come out right after both.
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(qgetenv("HOME"), homeBefore);
    EXPECT_EQ(qEnvironmentVariableIsSet("XDG_CACHE_HOME"), cacheWasSet);
}
