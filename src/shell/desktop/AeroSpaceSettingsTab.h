#pragma once

#include <QWidget>

class AeroSpaceManager;
class ReadableLabel;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

// The settings-window tab of the AeroSpace integration: detection status,
// the integration switch and options (saved at once), quick actions on
// Tarsel's windows, and Tarsel's window rules for AeroSpace's configuration.
class AeroSpaceSettingsTab : public QWidget
{
    Q_OBJECT
public:
    explicit AeroSpaceSettingsTab(AeroSpaceManager &manager, QWidget *parent = nullptr);

    // The text of a localization key in the active language.
    static QString text(const QString &key);
    QString configStatus() const;

    // The sections, for the settings window's layout and for tests.
    QGroupBox *quickActionsSection() const { return m_quickActions; }
    QPushButton *checkAgainButton() const { return m_checkAgain; }
    QPushButton *moveAllButton() const { return m_moveAll; }
    QPushButton *copyButton() const { return m_copy; }
    QPushButton *addToConfigButton() const { return m_addToConfig; }
    QPushButton *reloadButton() const { return m_reload; }
    QLabel *warningLabel() const { return m_warning; }
    QLabel *statusLabel() const { return m_statusText; }

private:
    // The steps of building the tab, one section each, top to bottom.
    void buildStatus();
    void buildIntegration();
    void buildWorkspace();
    void buildBehaviour();
    void buildQuickActions();
    void buildConfiguration();
    void buildRules();
    void refresh();
    void setConfigStatus(const QString &status);
    QGroupBox *section(const QString &key);

    AeroSpaceManager &m_manager;
    ReadableLabel *m_statusSymbol = nullptr;
    QLabel *m_statusText = nullptr;
    QPushButton *m_checkAgain = nullptr;
    QCheckBox *m_enable = nullptr;
    QLabel *m_warning = nullptr;
    QComboBox *m_workspace = nullptr;
    QCheckBox *m_mainTiling = nullptr;
    QCheckBox *m_captureFloats = nullptr;
    QGroupBox *m_workspaceSection = nullptr;
    QGroupBox *m_behaviourSection = nullptr;
    QGroupBox *m_quickActions = nullptr;
    QGroupBox *m_configSection = nullptr;
    QGroupBox *m_rulesSection = nullptr;
    QPushButton *m_moveAll = nullptr;
    QPushButton *m_copy = nullptr;
    QPushButton *m_addToConfig = nullptr;
    QPushButton *m_reload = nullptr;
    ReadableLabel *m_configStatus = nullptr;
};
