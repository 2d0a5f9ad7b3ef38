/*
 * Builds a plain-text report as a list of lines and can show it in a message box. The main
 * generator notes the manager's status, runs registerHotkeys() on the manager it was given and
 * reads the status again, so the two readings show what the registration changed. Those results,
 * together with the X11 check, choose one of four closing pieces of advice. The registration is a
 * real one and is not undone here, so making a report leaves the manager in the state that call
 * gave it.
 */
#include "shell/desktop/HotkeyDiagnostics.h"

#include "base/L.h"
#include "shell/desktop/GlobalHotkeyManager.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

QString HotkeyDiagnostics::generateReport()
{
    return generateReport(GlobalHotkeyManager::shared(), QDateTime::currentDateTimeUtc());
}

// Returns three lines on success and a single error line when the file cannot be opened or read,
// so the caller can append the result without checking it.
QStringList HotkeyDiagnostics::identityLines(const QString &executablePath, const QString &desktopFileId)
{
    QFile file(executablePath);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("  Error reading the program: ") + file.errorString()};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The device overload reads on to the end of the file by itself. A read that fails partway
    // must not yield a digest, because it would cover only part of the program.
    if (!hash.addData(&file))
        return {QStringLiteral("  Error reading the program: ") + file.errorString()};
    return {QStringLiteral("  Executable=") + executablePath,
            QStringLiteral("  SHA-256=") + QString::fromLatin1(hash.result().toHex()),
            QStringLiteral("  Desktop-File-Id=") + (desktopFileId.isEmpty() ? QStringLiteral("NONE") : desktopFileId)};
}

QString HotkeyDiagnostics::generateReport(GlobalHotkeyManager &manager, const QDateTime &now)
{
    QStringList lines;
    // The fixed "+0000" suffix is true only because of toUTC(): a time of 14:30 at two hours ahead
    // of UTC is printed as 12:30:00 +0000.
    lines << QStringLiteral("🔍 HOTKEY DIAGNOSTICS REPORT")
          << QStringLiteral("Generated: ") + now.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000")
          << QString();

    const bool trusted = GlobalHotkeyManager::isAccessibilityTrusted();
    // An unset variable and an empty one both come back as an empty string, so both are shown as
    // "unknown".
    QString sessionType = qEnvironmentVariable("XDG_SESSION_TYPE");
    if (sessionType.isEmpty())
        sessionType = QStringLiteral("unknown");
    lines << QStringLiteral("✓ X11 SESSION")
          << QStringLiteral("  Session type: ") + sessionType
          << QStringLiteral("  Display platform: ") + (qGuiApp ? QGuiApplication::platformName() : QStringLiteral("none"))
          << QStringLiteral("  Status: ") + (trusted ? QStringLiteral("✅ KEYS CAN BE GRABBED") : QStringLiteral("❌ NO X11 CONNECTION"))
          << QString();

    // Both keep these values when there is no application object, which rules out the "Everything
    // looks correct" advice further down.
    bool monitorActive = false;
    QStringList taken;
    if (QCoreApplication::instance()) {
        // Read before registerHotkeys() runs, since that call can change the status.
        const QString before = manager.getStatus();
        // The test looks for the word ACTIVE, which of the three status texts only "REGISTERED &
        // ACTIVE" contains. "REGISTERED BUT NO KEY GRABS" therefore counts as not registered here.
        lines << QStringLiteral("✓ GLOBAL HOTKEY MANAGER") << QStringLiteral("  Status: ") + before
              << QStringLiteral("  Result: ")
                     + (before.contains(QLatin1String("ACTIVE")) ? QStringLiteral("✅ REGISTERED") : QStringLiteral("❌ NOT REGISTERED"))
              << QString();
        lines << QStringLiteral("✓ LIVE REGISTRATION TEST");
        manager.registerHotkeys();
        const QString after = manager.getStatus();
        lines << QStringLiteral("  Post-registration status: ") + after;
        // The manager's list describes its last registration, so it has to be read after the call
        // above.
        taken = manager.unavailableHotkeys();
        if (!taken.isEmpty())
            lines << QStringLiteral("  Taken by another program: ") + taken.join(QStringLiteral(", "));
        lines
              << QStringLiteral("  Status: ")
                     + (after.contains(QLatin1String("ACTIVE")) ? QStringLiteral("✅ CAN REGISTER")
                                                               : QStringLiteral("❌ REGISTRATION FAILED"))
              << QString();
        // The hotkeys are monitored when the grabs are active and a capture
        // hotkey can reach the window factory's capture window.
        monitorActive = after.contains(QLatin1String("ACTIVE")) && manager.hasCaptureWindowOpener();
    } else {
        lines << QStringLiteral("  ❌ ERROR: no application object") << QString();
    }

    const QString desktopFileId = QGuiApplication::desktopFileName();
    const QString executable = QCoreApplication::applicationFilePath();
    lines << QStringLiteral("✓ APP INFORMATION")
          << QStringLiteral("  Desktop file: ") + (desktopFileId.isEmpty() ? QStringLiteral("NONE") : desktopFileId + QStringLiteral(".desktop"))
          << QStringLiteral("  Program folder: ") + QCoreApplication::applicationDirPath()
          << QStringLiteral("  Executable Path: ") + (executable.isEmpty() ? QStringLiteral("NONE") : executable)
          << QString();

    lines << QStringLiteral("✓ PROGRAM IDENTITY");
    lines << identityLines(executable, desktopFileId);
    lines << QString();

    lines << QStringLiteral("💡 DIAGNOSIS");
    // The order of the cases matters. A missing X11 session comes first because it explains every
    // other failure. Success needs an empty list of taken keys as well: if one hotkey is refused
    // while the status is still active, the report goes on to the branch that names the refused
    // key.
    if (!trusted) {
        lines << QStringLiteral("  ❌ Not an X11 session: no program may grab keys for the whole desktop here")
              << QStringLiteral("  → Log out and choose an X11 (Xorg) session at the login screen, e.g. \"GNOME on Xorg\"")
              << QStringLiteral("  → Start Tarsel again");
    } else if (monitorActive && taken.isEmpty()) {
        lines << QStringLiteral("  ✅ Everything looks correct!") << QStringLiteral("  → If hotkeys still don't work:")
              << QStringLiteral("    1. Check that no other program reacts to the same keys")
              << QStringLiteral("    2. Press them while another application has the focus")
              << QStringLiteral("    3. Under a remote desktop or virtual machine, check that it passes the Super key on");
    } else if (!taken.isEmpty()) {
        lines << QStringLiteral("  ❌ Keys taken by another program: ") + taken.join(QStringLiteral(", "))
              << QStringLiteral("  → Usually the desktop's keyboard shortcuts (Settings → Keyboard) or the window manager's key bindings use them")
              << QStringLiteral("  → Free them there, then quit Tarsel (Ctrl+Q) and start it again");
    } else {
        // Reached on X11 when no key is reported as taken and monitorActive is still false, for
        // example when the status is active but no capture window opener has been set.
        lines << QStringLiteral("  ❌ X11 session, but the hotkeys are not listening")
              << QStringLiteral("  → Possible causes:")
              << QStringLiteral("    1. Every key combination is held by another program")
              << QStringLiteral("    2. No capture window is connected to the hotkeys")
              << QStringLiteral("  → Quit Tarsel (Ctrl+Q) and start it again; see the log for the hotkey lines");
    }

    // Every entry ends in a newline, the last one included, and the empty strings added above
    // become the blank lines between sections.
    QString report;
    for (const QString &line : std::as_const(lines))
        report += line + QLatin1Char('\n');
    return report;
}

// The report is finished before the box appears, so the registration has already run by then, and
// the text shown and the text copied are the same string.
void HotkeyDiagnostics::showReportDialog(QWidget *parent)
{
    const QString report = generateReport();
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Information);
    box.setText(L::HotkeyDiagnostics::title());
    box.setInformativeText(report);
    QPushButton *copy = box.addButton(L::HotkeyDiagnostics::copy(), QMessageBox::AcceptRole);
    box.addButton(L::HotkeyDiagnostics::close(), QMessageBox::RejectRole);
    box.exec();
    // exec() returns once the box is closed, and clickedButton() then tells which button ended it.
    // The clipboard stays untouched unless that was the copy button.
    if (box.clickedButton() == copy) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(report);
    }
}
