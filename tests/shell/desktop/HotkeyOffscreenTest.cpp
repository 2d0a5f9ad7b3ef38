#include "platform/NotificationCenter.h"
#include "shell/desktop/GlobalHotkeyManager.h"
#include "shell/desktop/HotkeyDiagnostics.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTemporaryFile>
#include <gtest/gtest.h>

// Without an X11 session (here: the offscreen platform) global grabs are
// impossible, which the manager treats as missing permission.

TEST(GlobalHotkeyOffscreen, RegistrationStopsAtThePermissionTestAndChangesNothing)
{
    GlobalHotkeyManager manager;
    EXPECT_FALSE(GlobalHotkeyManager::isAccessibilityTrusted());
    testing::internal::CaptureStdout();
    manager.registerHotkeys();
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
    EXPECT_EQ(manager.getStatus(), QStringLiteral("NOT REGISTERED"));
    EXPECT_TRUE(manager.hotkeys().isEmpty());
    EXPECT_FALSE(manager.holdsGrabs());
    EXPECT_EQ(out, QStringLiteral("[GlobalHotkey] ======== HOTKEY REGISTRATION START ========\n"
                                  "[GlobalHotkey] Step 1: Checking Accessibility permission...\n"
                                  "[GlobalHotkey] ✗ NO ACCESSIBILITY PERMISSION\n"
                                  "[GlobalHotkey] Hotkeys will NOT work without this permission\n"
                                  "[GlobalHotkey] \n"
                                  "[GlobalHotkey] TO FIX:\n"
                                  "[GlobalHotkey] 1. Open System Settings → Privacy & Security → Accessibility\n"
                                  "[GlobalHotkey] 2. Ensure Tarsel.app toggle is ON\n"
                                  "[GlobalHotkey] 3. FULLY QUIT Tarsel (Cmd+Q)\n"
                                  "[GlobalHotkey] 4. Wait 5 seconds\n"
                                  "[GlobalHotkey] 5. Relaunch Tarsel\n"));

    testing::internal::CaptureStdout();
    manager.unregisterHotkeys();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[GlobalHotkey] Unregistered hotkeys\n");
    EXPECT_FALSE(manager.isRegistered());
}

TEST(GlobalHotkeyOffscreen, OnlyAnAccessibilityPermissionChangeReRegisters)
{
    GlobalHotkeyManager manager;
    auto registrations = [&](const QVariantMap &info) {
        testing::internal::CaptureStdout();
        NotificationCenter::instance().post(QStringLiteral("permissionStateChanged"), nullptr, info);
        return QString::fromStdString(testing::internal::GetCapturedStdout()).count(QStringLiteral("REGISTRATION START"));
    };
    EXPECT_EQ(registrations({{QStringLiteral("identifier"), QStringLiteral("accessibility")}}), 1);
    EXPECT_EQ(registrations({{QStringLiteral("identifier"), QStringLiteral("calendar")}}), 0);
    EXPECT_EQ(registrations({{QStringLiteral("identifier"), 1}}), 0);
    EXPECT_EQ(registrations({}), 0);
}

TEST(GlobalHotkeyOffscreen, ModifierText)
{
    EXPECT_EQ(GlobalHotkeyManager::formatModifiers(0), QStringLiteral("None"));
    EXPECT_EQ(GlobalHotkeyManager::formatModifiers(Hotkey::Command | Hotkey::Shift), QStringLiteral("Cmd+Shift"));
    EXPECT_EQ(GlobalHotkeyManager::formatModifiers(Hotkey::Option | Hotkey::Control), QStringLiteral("Ctrl+Option"));
    EXPECT_EQ(GlobalHotkeyManager::formatModifiers(Hotkey::Mask), QStringLiteral("Cmd+Shift+Ctrl+Option"));
}

TEST(HotkeyDiagnostics, IdentityLinesNameThePathHashAndDesktopId)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("abc");
    file.flush();
    EXPECT_EQ(HotkeyDiagnostics::identityLines(file.fileName(), QStringLiteral("org.tarsel.Tarsel")),
              (QStringList{QStringLiteral("  Executable=") + file.fileName(),
                           QStringLiteral("  SHA-256=ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"),
                           QStringLiteral("  Desktop-File-Id=org.tarsel.Tarsel")}));
    EXPECT_EQ(HotkeyDiagnostics::identityLines(file.fileName(), QString()).last(), QStringLiteral("  Desktop-File-Id=NONE"));
    const QStringList missing = HotkeyDiagnostics::identityLines(QStringLiteral("/nonexistent/tarsel"), QString());
    ASSERT_EQ(missing.size(), 1);
    EXPECT_TRUE(missing.at(0).startsWith(QStringLiteral("  Error checking signature: ")));
}

TEST(HotkeyDiagnostics, ReportWithoutPermission)
{
    GlobalHotkeyManager manager;
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    const QStringList lines = HotkeyDiagnostics::generateReport(manager, now).split(QLatin1Char('\n'));
    const QString executable = QCoreApplication::applicationFilePath();
    QStringList expected{
        QStringLiteral("🔍 HOTKEY DIAGNOSTICS REPORT"),
        QStringLiteral("Generated: 2026-03-04 05:06:07 +0000"),
        QString(),
        QStringLiteral("✓ ACCESSIBILITY PERMISSION"),
        QStringLiteral("  AXIsProcessTrusted() = false"),
        QStringLiteral("  Status: ❌ NOT GRANTED"),
        QString(),
        QStringLiteral("✓ APP DELEGATE CHECK"),
        QStringLiteral("  NSApp.delegate type: Optional<NSApplicationDelegate>"),
        QStringLiteral("✓ GLOBAL HOTKEY MANAGER"),
        QStringLiteral("  Status: NOT REGISTERED"),
        QStringLiteral("  Result: ❌ NOT REGISTERED"),
        QString(),
        QStringLiteral("✓ LIVE REGISTRATION TEST"),
        QStringLiteral("  Post-registration status: NOT REGISTERED"),
        QStringLiteral("  Status: ❌ REGISTRATION FAILED"),
        QString(),
        QStringLiteral("✓ APP INFORMATION"),
        QStringLiteral("  Bundle ID: NONE"),
        QStringLiteral("  Bundle Path: ") + QCoreApplication::applicationDirPath(),
        QStringLiteral("  Executable Path: ") + executable,
        QString(),
        QStringLiteral("✓ CODE SIGNATURE"),
    };
    expected += HotkeyDiagnostics::identityLines(executable, QString());
    expected += QStringList{
        QString(),
        QStringLiteral("💡 DIAGNOSIS"),
        QStringLiteral("  ❌ Accessibility permission NOT granted"),
        QStringLiteral("  → Open System Settings → Privacy & Security → Accessibility"),
        QStringLiteral("  → Toggle Tarsel ON"),
        QStringLiteral("  → QUIT Tarsel (Cmd+Q), wait 3s, relaunch"),
        QString(),   // after the final line feed
    };
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(expected.at(23).left(13), QStringLiteral("  Executable="));
}
