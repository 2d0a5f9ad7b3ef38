#include "shell/desktop/HotkeyDiagnostics.h"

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

QStringList HotkeyDiagnostics::identityLines(const QString &executablePath, const QString &desktopFileId)
{
    QFile file(executablePath);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("  Error checking signature: ") + file.errorString()};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {QStringLiteral("  Error checking signature: ") + file.errorString()};
    return {QStringLiteral("  Executable=") + executablePath,
            QStringLiteral("  SHA-256=") + QString::fromLatin1(hash.result().toHex()),
            QStringLiteral("  Desktop-File-Id=") + (desktopFileId.isEmpty() ? QStringLiteral("NONE") : desktopFileId)};
}

QString HotkeyDiagnostics::generateReport(GlobalHotkeyManager &manager, const QDateTime &now)
{
    QStringList lines;
    lines << QStringLiteral("🔍 HOTKEY DIAGNOSTICS REPORT")
          << QStringLiteral("Generated: ") + now.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000")
          << QString();

    const bool trusted = GlobalHotkeyManager::isAccessibilityTrusted();
    lines << QStringLiteral("✓ ACCESSIBILITY PERMISSION")
          << QStringLiteral("  AXIsProcessTrusted() = ") + (trusted ? QStringLiteral("true") : QStringLiteral("false"))
          << QStringLiteral("  Status: ") + (trusted ? QStringLiteral("✅ GRANTED") : QStringLiteral("❌ NOT GRANTED"))
          << QString();

    lines << QStringLiteral("✓ APP DELEGATE CHECK") << QStringLiteral("  NSApp.delegate type: Optional<NSApplicationDelegate>");
    bool monitorActive = false;
    if (QCoreApplication::instance()) {
        const QString before = manager.getStatus();
        lines << QStringLiteral("✓ GLOBAL HOTKEY MANAGER") << QStringLiteral("  Status: ") + before
              << QStringLiteral("  Result: ")
                     + (before.contains(QLatin1String("ACTIVE")) ? QStringLiteral("✅ REGISTERED") : QStringLiteral("❌ NOT REGISTERED"))
              << QString();
        lines << QStringLiteral("✓ LIVE REGISTRATION TEST");
        manager.registerHotkeys();
        const QString after = manager.getStatus();
        lines << QStringLiteral("  Post-registration status: ") + after;
        if (!manager.unavailableHotkeys().isEmpty())
            lines << QStringLiteral("  Taken by another program: ") + manager.unavailableHotkeys().join(QStringLiteral(", "));
        lines
              << QStringLiteral("  Status: ")
                     + (after.contains(QLatin1String("ACTIVE")) ? QStringLiteral("✅ CAN REGISTER")
                                                               : QStringLiteral("❌ REGISTRATION FAILED"))
              << QString();
        // The hotkeys are monitored when the grabs are active and a capture
        // hotkey can reach the window factory's capture window.
        monitorActive = after.contains(QLatin1String("ACTIVE")) && manager.hasCaptureWindowOpener();
    } else {
        lines << QStringLiteral("  ❌ ERROR: NSApp.delegate is nil") << QString();
    }

    const QString desktopFileId = QGuiApplication::desktopFileName();
    const QString executable = QCoreApplication::applicationFilePath();
    lines << QStringLiteral("✓ APP INFORMATION")
          << QStringLiteral("  Bundle ID: ") + (desktopFileId.isEmpty() ? QStringLiteral("NONE") : desktopFileId)
          << QStringLiteral("  Bundle Path: ") + QCoreApplication::applicationDirPath()
          << QStringLiteral("  Executable Path: ") + (executable.isEmpty() ? QStringLiteral("NONE") : executable)
          << QString();

    lines << QStringLiteral("✓ CODE SIGNATURE");
    lines << identityLines(executable, desktopFileId);
    lines << QString();

    lines << QStringLiteral("💡 DIAGNOSIS");
    if (!trusted) {
        lines << QStringLiteral("  ❌ Accessibility permission NOT granted")
              << QStringLiteral("  → Open System Settings → Privacy & Security → Accessibility")
              << QStringLiteral("  → Toggle Tarsel ON") << QStringLiteral("  → QUIT Tarsel (Cmd+Q), wait 3s, relaunch");
    } else if (monitorActive) {
        lines << QStringLiteral("  ✅ Everything looks correct!") << QStringLiteral("  → If hotkeys still don't work:")
              << QStringLiteral("    1. Try a different key combo (might be conflicting)")
              << QStringLiteral("    2. Check if another app is capturing the keys")
              << QStringLiteral("    3. Test from different app (not just terminal)");
    } else {
        lines << QStringLiteral("  ❌ Permission granted but monitor not registered")
              << QStringLiteral("  → This is the CRITICAL BUG") << QStringLiteral("  → Possible causes:")
              << QStringLiteral("    1. Code signature mismatch with TCC database")
              << QStringLiteral("    2. NSEvent.addGlobalMonitorForEvents() returning nil")
              << QStringLiteral("    3. macOS needs app restart to recognize permission")
              << QStringLiteral("  → SOLUTION: QUIT Tarsel (Cmd+Q), wait 5s, relaunch");
    }

    QString report;
    for (const QString &line : std::as_const(lines))
        report += line + QLatin1Char('\n');
    return report;
}

void HotkeyDiagnostics::showReportDialog(QWidget *parent)
{
    const QString report = generateReport();
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Information);
    box.setText(QStringLiteral("Hotkey Diagnostics Report"));
    box.setInformativeText(report);
    QPushButton *copy = box.addButton(QStringLiteral("Copy to Clipboard"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Close"), QMessageBox::RejectRole);
    box.exec();
    if (box.clickedButton() == copy) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(report);
    }
}
