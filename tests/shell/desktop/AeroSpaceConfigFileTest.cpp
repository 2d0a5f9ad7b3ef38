/*
 * Checks how Tarsel's window rules get into the AeroSpace config, using files under a temporary
 * home. The tests call addConfigBlock and judge it by the message it returns, the bytes left in
 * the config and the backups beside it. The last test looks at the text of the block alone and
 * touches no file.
 */
#include "shell/desktop/AeroSpaceConfigFile.h"
#include "support/TempHome.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

const QString kConfig = QStringLiteral(".config/aerospace/aerospace.toml");

// Names only, without the folder, so callers prefix the path again to read one.
QStringList backups(const TempHome &home)
{
    return QDir(home.filePath(QStringLiteral(".config/aerospace")))
        .entryList({QStringLiteral("aerospace.toml.backup-*")}, QDir::Files);
}

} // namespace

TEST(AeroSpaceConfigFile, BlockIsAppendedOnceAfterABackup)
{
    TempHome home;
    // The byte order mark must survive. As the text already ends in a newline, the two added ones
    // leave two empty lines before the block.
    const QByteArray original = "\xef\xbb\xbf# mine\nstart-at-login = true\n";
    ASSERT_TRUE(home.writeFile(kConfig, original));

    EXPECT_EQ(AeroSpaceConfigFile::addConfigBlock(), QStringLiteral("Added! Reload AeroSpace to apply"));
    EXPECT_EQ(home.readFile(kConfig), original + "\n\n" + AeroSpaceConfigFile::configBlock().toUtf8());
    const QStringList first = backups(home);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(home.readFile(QStringLiteral(".config/aerospace/") + first.at(0)), original);

    const QByteArray after = home.readFile(kConfig);
    // A repeated call has to leave both the config bytes and the list of backups as they were.
    EXPECT_EQ(AeroSpaceConfigFile::addConfigBlock(), QStringLiteral("Tarsel rules already in config"));
    EXPECT_EQ(home.readFile(kConfig), after);
    EXPECT_EQ(backups(home), first);
}

TEST(AeroSpaceConfigFile, MissingFileIsCreatedWithoutBackupMissingFolderIsAnError)
{
    TempHome home;
    EXPECT_TRUE(AeroSpaceConfigFile::addConfigBlock().startsWith(QStringLiteral("Error: ")));
    EXPECT_FALSE(QDir(home.filePath(QStringLiteral(".config/aerospace"))).exists());

    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral(".config/aerospace"))));
    EXPECT_EQ(AeroSpaceConfigFile::addConfigBlock(), QStringLiteral("Added! Reload AeroSpace to apply"));
    // The two leading newlines are written even when there is no text to separate from.
    EXPECT_EQ(home.readFile(kConfig), "\n\n" + AeroSpaceConfigFile::configBlock().toUtf8());
    EXPECT_TRUE(backups(home).isEmpty());
}

TEST(AeroSpaceConfigFile, UnreadableTextIsNeverOverwritten)
{
    TempHome home;
    // The byte 0xFF cannot occur in valid UTF-8, so decoding fails and the file must stay
    // untouched.
    const QByteArray binary = "\xff\xfe\x00garbage";
    ASSERT_TRUE(home.writeFile(kConfig, binary));
    EXPECT_TRUE(AeroSpaceConfigFile::addConfigBlock().startsWith(QStringLiteral("Error: ")));
    EXPECT_EQ(home.readFile(kConfig), binary);
}

TEST(AeroSpaceConfigFile, RulesBlockFloatsCaptureAndSettingsAndTilesTheRest)
{
    const QStringList lines = AeroSpaceConfigFile::configBlock().split(QLatin1Char('\n'));
    // Three rules of five lines each: the app id sits at 2, 7 and 12, the title pattern one line
    // below. The exact count also guards the at() calls and rules out a trailing newline.
    ASSERT_EQ(lines.size(), 15);
    EXPECT_EQ(lines.at(0), QStringLiteral("# Tarsel GTD App - Window Rules"));
    EXPECT_EQ(lines.at(2), QStringLiteral("if.app-id = 'org.tarsel.Tarsel'"));
    EXPECT_EQ(lines.at(7), lines.at(2));
    EXPECT_EQ(lines.at(12), lines.at(2));
    EXPECT_EQ(lines.at(3), QStringLiteral("if.window-title-regex-substring = 'Capture'"));
    EXPECT_EQ(lines.at(8), QStringLiteral("if.window-title-regex-substring = 'Settings'"));
    EXPECT_EQ(lines.at(13), QStringLiteral("if.window-title-regex-substring = 'Tarsel$'"));
    EXPECT_EQ(lines.at(14), QStringLiteral("run = 'layout tiling'"));
    EXPECT_EQ(lines.at(5), QString());
}
