/*
 * Covers the hotkey code where no key can be grabbed, and the parts that need no display: modifier
 * names, the program's identity lines and the reaction to permission notifications. Registration
 * runs until it is refused, and its log and the report are compared word for word, so a change of
 * wording has to be made here too. The tests share no fixture, but two of them set the session
 * type in the environment of the whole process and put it back before they compare the output.
 */
#include "platform/NotificationCenter.h"
#include "shell/desktop/GlobalHotkeyManager.h"
#include "shell/desktop/HotkeyDiagnostics.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTemporaryFile>
#include "support/LogCapture.h"

#include <gtest/gtest.h>

// Without an X11 session (here: the offscreen platform) global grabs are
// impossible: the log says so and what the user can do.

TEST(GlobalHotkeyOffscreen, RegistrationStopsWithoutAnX11SessionAndChangesNothing)
{
    const QByteArray sessionType = qgetenv("XDG_SESSION_TYPE");
    // Fixes the session type that the message quotes, so the expected text does not depend on the
    // desktop the tests run on.
    qputenv("XDG_SESSION_TYPE", "wayland");
    GlobalHotkeyManager manager;
    EXPECT_FALSE(GlobalHotkeyManager::isAccessibilityTrusted());
    // Starts after the check above, so the text holds the output of the registration alone.
    LogCapture log;
    manager.registerHotkeys();
    const QString out = log.text();
    qputenv("XDG_SESSION_TYPE", sessionType);
    EXPECT_EQ(manager.getStatus(), QStringLiteral("NOT REGISTERED"));
    EXPECT_TRUE(manager.hotkeys().isEmpty());
    EXPECT_FALSE(manager.holdsGrabs());
    // Nine lines from three log entries: the heading, step 1, and one block of seven lines that
    // starts at the cross.
    EXPECT_EQ(out, QStringLiteral("[GlobalHotkey] ======== HOTKEY REGISTRATION START ========\n"
                                  "[GlobalHotkey] Step 1: Checking for an X11 session...\n"
                                  "[GlobalHotkey] ✗ NO X11 SESSION (session type \"wayland\", display platform \"offscreen\")\n"
                                  "[GlobalHotkey] Global hotkeys need an X11 session: other sessions (Wayland) let no "
                                  "program take keys for the whole desktop\n"
                                  "[GlobalHotkey] \n"
                                  "[GlobalHotkey] TO FIX:\n"
                                  "[GlobalHotkey] 1. Log out and choose an X11 (Xorg) session at the login screen, "
                                  "e.g. \"GNOME on Xorg\"\n"
                                  "[GlobalHotkey] 2. Start Tarsel again\n"
                                  "[GlobalHotkey] Meanwhile Quick Capture is in the File menu (Ctrl+Shift+N), and a "
                                  "desktop shortcut that runs \"tarsel\" brings Tarsel forward\n"));
    // The block is one entry of the log, not one per line.
    EXPECT_EQ(Logger::entries().size(), 3);

    // A fresh capture, so the text is this one line. Unregistering is allowed when nothing is
    // registered and still logs.
    LogCapture unregistering;
    manager.unregisterHotkeys();
    EXPECT_EQ(unregistering.text(), QStringLiteral("[GlobalHotkey] Unregistered hotkeys\n"));
    EXPECT_FALSE(manager.isRegistered());
}

TEST(GlobalHotkeyOffscreen, OnlyAnAccessibilityPermissionChangeReRegisters)
{
    // Nothing here calls the manager directly: it listens for the notification from its
    // construction on.
    GlobalHotkeyManager manager;
    // Each call has its own capture and so counts only its own post. The text is read straight
    // after the post with no event loop in between, so the manager must react within it.
    // Registration fails on this platform, but its start line comes before the session check and
    // shows the attempt.
    auto registrations = [&](const QVariantMap &info) {
        LogCapture log;
        NotificationCenter::instance().post(QStringLiteral("permissionStateChanged"), nullptr, info);
        return log.text().count(QStringLiteral("REGISTRATION START"));
    };
    EXPECT_EQ(registrations({{QStringLiteral("identifier"), QStringLiteral("accessibility")}}), 1);
    EXPECT_EQ(registrations({{QStringLiteral("identifier"), QStringLiteral("calendar")}}), 0);
    // An identifier that is not text, and below a notification with none at all, must be ignored
    // like one for another permission.
    EXPECT_EQ(registrations({{QStringLiteral("identifier"), 1}}), 0);
    EXPECT_EQ(registrations({}), 0);
}

TEST(GlobalHotkeyOffscreen, ModifierText)
{
    EXPECT_EQ(GlobalHotkeyManager::formatModifiers(0), QStringLiteral("None"));
    EXPECT_EQ(GlobalHotkeyManager::formatModifiers(Hotkey::Command | Hotkey::Shift), QStringLiteral("Super+Shift"));
    // The order of the names is fixed and does not follow the flags: Option comes first in the
    // expression, yet Ctrl is named before Alt. The full mask below gives the whole order.
    EXPECT_EQ(GlobalHotkeyManager::formatModifiers(Hotkey::Option | Hotkey::Control), QStringLiteral("Ctrl+Alt"));
    EXPECT_EQ(GlobalHotkeyManager::formatModifiers(Hotkey::Mask), QStringLiteral("Super+Shift+Ctrl+Alt"));
}

TEST(HotkeyDiagnostics, IdentityLinesNameThePathHashAndDesktopId)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    file.write("abc");
    // The program is read through its file name, so the three bytes must have left this object's
    // buffer. Otherwise the hash could be that of an empty file.
    file.flush();
    EXPECT_EQ(HotkeyDiagnostics::identityLines(file.fileName(), QStringLiteral("org.tarsel.Tarsel")),
              (QStringList{QStringLiteral("  Executable=") + file.fileName(),
                           QStringLiteral("  SHA-256=ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"),
                           QStringLiteral("  Desktop-File-Id=org.tarsel.Tarsel")}));
    EXPECT_EQ(HotkeyDiagnostics::identityLines(file.fileName(), QString()).last(), QStringLiteral("  Desktop-File-Id=NONE"));
    const QStringList missing = HotkeyDiagnostics::identityLines(QStringLiteral("/nonexistent/tarsel"), QString());
    // A program that cannot be read gives the error line alone, with neither a hash nor a desktop
    // id after it.
    ASSERT_EQ(missing.size(), 1);
    EXPECT_TRUE(missing.at(0).startsWith(QStringLiteral("  Error reading the program: ")));
}

TEST(HotkeyDiagnostics, ReportWithoutAnX11Session)
{
    const QByteArray sessionType = qgetenv("XDG_SESSION_TYPE");
    qputenv("XDG_SESSION_TYPE", "wayland");
    GlobalHotkeyManager manager;
    // A fixed UTC time makes the "Generated" line predictable, offset +0000 included.
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);
    const QStringList lines = HotkeyDiagnostics::generateReport(manager, now).split(QLatin1Char('\n'));
    qputenv("XDG_SESSION_TYPE", sessionType);
    const QString executable = QCoreApplication::applicationFilePath();
    QStringList expected{
        QStringLiteral("🔍 HOTKEY DIAGNOSTICS REPORT"),
        QStringLiteral("Generated: 2026-03-04 05:06:07 +0000"),
        QString(),
        QStringLiteral("✓ X11 SESSION"),
        QStringLiteral("  Session type: wayland"),
        QStringLiteral("  Display platform: offscreen"),
        QStringLiteral("  Status: ❌ NO X11 CONNECTION"),
        QString(),
        QStringLiteral("✓ GLOBAL HOTKEY MANAGER"),
        QStringLiteral("  Status: NOT REGISTERED"),
        QStringLiteral("  Result: ❌ NOT REGISTERED"),
        QString(),
        QStringLiteral("✓ LIVE REGISTRATION TEST"),
        QStringLiteral("  Post-registration status: NOT REGISTERED"),
        QStringLiteral("  Status: ❌ REGISTRATION FAILED"),
        QString(),
        QStringLiteral("✓ APP INFORMATION"),
        QStringLiteral("  Desktop file: NONE"),
        QStringLiteral("  Program folder: ") + QCoreApplication::applicationDirPath(),
        QStringLiteral("  Executable Path: ") + executable,
        QString(),
        QStringLiteral("✓ PROGRAM IDENTITY"),
    };
    // The hash of the test program changes with each build, so these lines come from the function
    // itself, which has its own test above.
    expected += HotkeyDiagnostics::identityLines(executable, QString());
    expected += QStringList{
        QString(),
        QStringLiteral("💡 DIAGNOSIS"),
        QStringLiteral("  ❌ Not an X11 session: no program may grab keys for the whole desktop here"),
        QStringLiteral("  → Log out and choose an X11 (Xorg) session at the login screen, e.g. \"GNOME on Xorg\""),
        QStringLiteral("  → Start Tarsel again"),
        QString(),   // after the final line feed
    };
    EXPECT_EQ(lines, expected);
    // The list above has 22 entries, 0 to 21, so entry 22 is the first identity line. Checking its
    // 13-character start rules out that both sides agree on an error line.
    EXPECT_EQ(expected.at(22).left(13), QStringLiteral("  Executable="));
}
