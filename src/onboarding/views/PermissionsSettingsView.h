#pragma once

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class PermissionCoordinator;
class PermissionMonitor;
class PermissionSettingRow;
class QHBoxLayout;
class QLabel;
#include <QMessageBox>
class QPushButton;

// The Permissions tab of the settings window: every permission with its
// state and action, a refresh, forgetting the stored prompt preferences,
// running onboarding again in the Setup Assistant, and the global hotkey
// diagnostics (status line, re-registration test, live report, raw states,
// log export). Refreshes the states each time it comes into view.
class PermissionsSettingsView : public QWidget
{
    Q_OBJECT
public:
    // What the tab uses of the application shell, which sits above it.
    struct Hooks
    {
        // Whether the hotkeys are registered and hold their key grabs.
        std::function<bool()> hotkeysRegistered;
        // Registers the hotkeys again and returns the manager's status:
        // "REGISTERED & ACTIVE" or what went wrong.
        std::function<QString()> registerHotkeys;
        std::function<void()> showHotkeyReport;
        // The exported diagnostic log's path, or none.
        std::function<std::optional<QString>()> exportDiagnostics;
        std::function<void(const QString &path)> revealFile;
        std::function<void()> quit;
    };
    static void setHooks(Hooks hooks);

    explicit PermissionsSettingsView(QWidget *parent = nullptr);
    explicit PermissionsSettingsView(PermissionCoordinator &coordinator, QWidget *parent = nullptr);
    ~PermissionsSettingsView() override;

    const QList<PermissionSettingRow *> &rows() const { return m_rows; }
    bool hotkeysActive() const { return m_hotkeysActive; }
    QDateTime lastStatusCheck() const { return m_lastStatusCheck; }
    QPushButton *resetPreferencesButton() const { return m_resetPreferences; }
    QLabel *resetMessage() const { return m_resetMessage; }
    // Refreshes started because the tab came into view.
    int appearanceRefreshes() const { return m_appearanceRefreshes; }
    QMessageBox *monitoringAlert() const { return m_monitoringAlert; }

    void refreshStates();
    void resetPreferences();
    void resetOnboarding();
    void checkHotkeyStatus();
    void testHotkeys();
    void showDebugPermissions();
    // The text the debug alert shows.
    QString debugReport() const;
    void exportLogs();
    void showPermissionInstructions();
    void startPermissionMonitoring();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The tab's parts, top to bottom: the title; every permission with a
    // refresh; forgetting the prompt preferences; onboarding again; the
    // hotkey diagnostics with their status line.
    QWidget *buildIntro(QWidget *content);
    QWidget *buildPermissionList(QWidget *content);
    QWidget *buildResetPreferences(QWidget *content);
    QWidget *buildOnboardingAgain(QWidget *content);
    QWidget *buildDiagnostics(QWidget *content);
    QHBoxLayout *buildHotkeyStatus(QWidget *diagnostics);
    QWidget *buildSection(const QString &header, QWidget *body);
    void updateHotkeyStatusLine();

    PermissionCoordinator &m_coordinator;
    QList<PermissionSettingRow *> m_rows;
    bool m_hotkeysActive = false;
    QDateTime m_lastStatusCheck;
    int m_appearanceRefreshes = 0;
    QPushButton *m_resetPreferences = nullptr;
    QLabel *m_resetMessage = nullptr;
    QLabel *m_hotkeyIcon = nullptr;
    QLabel *m_hotkeyTitle = nullptr;
    QLabel *m_hotkeyChecked = nullptr;
    PermissionMonitor *m_monitor = nullptr;
    QPointer<QMessageBox> m_monitoringAlert;
};
