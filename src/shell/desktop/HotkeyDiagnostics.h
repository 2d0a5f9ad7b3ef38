#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

class GlobalHotkeyManager;
class QWidget;

// A plain-text report on why the global hotkeys may not work: whether key
// grabs are possible, the hotkey manager's state, a live registration, the
// program's identity (path, SHA-256, desktop-file id) and advice.
class HotkeyDiagnostics
{
public:
    // The report for the shared hotkey manager, now. Runs a registration.
    static QString generateReport();
    static QString generateReport(GlobalHotkeyManager &manager, const QDateTime &now);
    // The report in a modal message box whose first button copies it.
    static void showReportDialog(QWidget *parent = nullptr);

    // The identity lines of an executable, each indented by two blanks.
    static QStringList identityLines(const QString &executablePath, const QString &desktopFileId);
};
