#pragma once

#include "settings/ProfileData.h"

#include <QList>
#include <QWidget>

#include <optional>

class ProfileEditorSheet;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

// The Profiles tab: halvornd's workspace profiles, the picker of the active
// one, and adding, editing and removing profiles. Showing the tab never
// switches anything; picking another profile asks halvornd to switch, and
// when halvornd asks for a reload the tab posts gtdProfileChanged (the shell
// then restarts halvornd and everything reloads). The picker is disabled
// while a switch is under way. Only the first load shows the busy bar; a
// reload keeps what the tab shows until its answer replaces it.
class ProfilesSettingsTab : public QWidget
{
    Q_OBJECT
public:
    explicit ProfilesSettingsTab(QWidget *parent = nullptr);

    const QList<ProfileData> &profiles() const { return m_profiles; }
    QString activeProfile() const { return m_activeProfile; }
    bool isLoading() const { return m_isLoading; }
    std::optional<QString> switchingProfile() const { return m_switchingProfile; }
    // The folder of the active profile; for the Default entry halvornd's
    // configured root, once it has answered.
    std::optional<QString> currentProfileInfo() const;

    void loadProfiles();
    // What picking an entry does: "" is the Default entry.
    void switchProfile(const QString &id);
    // Removes the profile after asking (unless confirmed is true).
    void deleteProfile(const ProfileData &profile, bool confirmed = false);
    // Opens the editor sheet for a new profile (none) or the given one.
    ProfileEditorSheet *openEditor(const std::optional<ProfileData> &profile);

    QComboBox *picker() const { return m_picker; }
    QListWidget *list() const { return m_list; }

Q_SIGNALS:
    void profilesLoaded();
    void switchFinished(bool reloadRequired);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showProfiles();
    void showPath();
    void fetchDefaultRoot();

    QList<ProfileData> m_profiles;
    QString m_activeProfile;
    bool m_isLoading = true;
    bool m_hasLoaded = false;
    std::optional<QString> m_switchingProfile;
    std::optional<QString> m_defaultRoot;
    quint64 m_generation = 0;
    QProgressBar *m_progress = nullptr;
    QComboBox *m_picker = nullptr;
    QLabel *m_pathIcon = nullptr;
    QLabel *m_path = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_empty = nullptr;
    QPushButton *m_add = nullptr;
};
