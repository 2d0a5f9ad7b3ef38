#pragma once

#include <QWidget>

#include <functional>

class ConfigBinding;
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The General tab: the user's identity and data folders in the window's
// configuration record, the interface language (applied by restarting
// Tarsel), the main window's layout and the terminal editor. The layout and
// editor choices are Tarsel's own preferences and apply at once.
class GeneralSettingsTab : public QWidget
{
    Q_OBJECT
public:
    static QStringList terminalOptions();
    static const QStringList &editorOptions();

    // Reads "app.language" once for the language the running Tarsel uses.
    GeneralSettingsTab(ConfigBinding &config, std::function<void()> onSave, QWidget *parent = nullptr);

    QString initialLanguage() const { return m_initialLanguage; }
    // The stored preferences with their defaults.
    static QString editorTerminal();
    static QString editorCommand();
    static QString editorWindowTitle();

    QPushButton *restartButton() const { return m_restart; }

private:
    // The steps of building the tab, one section each.
    void buildIdentity(QWidget *content);
    void buildPaths(QWidget *content);
    void buildLayoutChoice(QWidget *content);
    void buildEditor(QWidget *content);
    void showConfig();
    void showPreferences();
    void restartApp();
    static void storeLanguageForNextStart(const QString &language);

    ConfigBinding &m_config;
    std::function<void()> m_onSave;
    QString m_initialLanguage;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_email = nullptr;
    QLineEdit *m_timezone = nullptr;
    QComboBox *m_language = nullptr;
    QPushButton *m_restart = nullptr;
    QLineEdit *m_gtdRoot = nullptr;
    QLineEdit *m_notesRoot = nullptr;
    QButtonGroup *m_layouts = nullptr;
    QComboBox *m_terminal = nullptr;
    QComboBox *m_editor = nullptr;
    QLineEdit *m_windowTitle = nullptr;
    QLabel *m_windowTitleLabel = nullptr;
    QLabel *m_ghosttyTip = nullptr;
    QLabel *m_terminalWarning = nullptr;
};
