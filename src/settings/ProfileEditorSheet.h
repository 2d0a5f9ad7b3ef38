#pragma once

#include "settings/ProfileData.h"

#include "kit/Sheet.h"

#include <QDialog>
#include <QJsonObject>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The sheet that adds a profile (no profile given) or edits one: name,
// description, icon and GTD folder. Save sends config/profiles add or update
// off the GUI thread; on success the sheet reports the reply and closes, on
// failure it stays open with the user's input and says so.
class ProfileEditorSheet : public Sheet
{
    Q_OBJECT
public:
    static const QStringList &iconOptions();

    explicit ProfileEditorSheet(const std::optional<ProfileData> &profile, QWidget *parent = nullptr);

    void save();
    void selectDirectory();

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *descriptionField() const { return m_description; }
    QLineEdit *directoryField() const { return m_gtdRoot; }
    QComboBox *iconPicker() const { return m_icon; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *errorLabel() const { return m_error; }
    bool isSaving() const { return m_isSaving; }

Q_SIGNALS:
    void saved(const QJsonObject &reply);
    void saveFailed();

private:
    void updateState() override;

    std::optional<ProfileData> m_profile;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_description = nullptr;
    QComboBox *m_icon = nullptr;
    QLineEdit *m_gtdRoot = nullptr;
    QLabel *m_directoryStatus = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_save = nullptr;
    bool m_isSaving = false;
};
