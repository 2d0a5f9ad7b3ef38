#pragma once

#include "settings/SettingsTab.h"

#include <QHash>
#include <QPointer>
#include "settings/ConfigData.h"

#include <QWidget>

#include <optional>

class ConfigBinding;
class QLabel;
class QListWidget;
class QStackedWidget;
class QTimer;

// The settings window: a list of tabs on the left, the chosen tab on the
// right, and a status line. It loads halvornd's configuration into one
// record each time it is shown (the newest load wins) and hands that record
// and one save action to the tabs that edit it. A failed load keeps the
// previous record and says so; a save shows "Saved" for two seconds or,
// when halvornd refuses or does not answer, the error until the next save.
class SettingsView : public QWidget
{
    Q_OBJECT
public:
    explicit SettingsView(QWidget *parent = nullptr);
    ~SettingsView() override;

    QSize minimumSizeHint() const override;

    ConfigBinding &config() const { return *m_config; }
    bool isLoading() const { return m_isLoading; }
    std::optional<QString> errorMessage() const { return m_errorMessage; }
    std::optional<QString> saveStatus() const { return m_saveStatus; }

    // The tabs shown, in order (hosted tabs without a factory are left out).
    QList<SettingsTab> tabs() const;
    QWidget *tabWidget(SettingsTab tab) const;
    SettingsTab currentTab() const;
    // False when the tab is not shown.
    bool selectTab(SettingsTab tab);

    void loadConfig();
    void saveConfig();

Q_SIGNALS:
    void configLoaded();
    void loadFailed();
    void saveFinished(bool saved);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void addTab(SettingsTab tab, QWidget *content);
    void showStatus();

    ConfigBinding *m_config = nullptr;
    // The record as last loaded or saved: a save sends what differs from it.
    ConfigData m_saved;
    QListWidget *m_tabList = nullptr;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_status = nullptr;
    QTimer *m_savedTimer = nullptr;
    QList<SettingsTab> m_tabs;
    QHash<SettingsTab, QPointer<QWidget>> m_tabWidgets;
    bool m_isLoading = true;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_saveStatus;
    quint64 m_loadGeneration = 0;
};
