#pragma once

#include "settings/ConfigAreaItem.h"

#include "kit/ReadableLabel.h"
#include "kit/Sheet.h"

#include <QDialog>

#include <functional>
#include <optional>

class IconField;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// The sheet that edits one area: name, icon, folder, description, linked
// calendars, and a migration of an old area id onto this one. A changed
// folder offers to move the area's files first; the move stays inside the
// GTD folder and either moves every file or none, and when it fails nothing
// is saved and the sheet says why. The description is sent only when it was
// edited; the calendar list is always sent (empty when every calendar is
// off). A refused save keeps the sheet open with the input and the reason.
class EditAreaSheet : public Sheet
{
    Q_OBJECT
public:
    enum class Question { MoveFiles, Migrate };
    enum Answer { Move = 0, DontMove = 1, Cancel = 2, Migrate = 0 };
    using Asker = std::function<int(Question)>;

    // `others`: the other listed areas, against which the name is checked.
    EditAreaSheet(const ConfigAreaItem &area, const QList<ConfigAreaItem> &others, QWidget *parent = nullptr);

    // Answers the questions instead of asking the user (tests).
    void setAsker(Asker asker) { m_asker = std::move(asker); }

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *iconField() const;
    QLineEdit *dirField() const { return m_dir; }
    QPlainTextEdit *descriptionField() const { return m_description; }
    QLineEdit *migrateField() const { return m_migrateFrom; }
    QPushButton *migrateButton() const { return m_migrate; }
    QLabel *migrateStatus() const { return m_migrateStatus; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *errorLabel() const { return m_error; }
    QList<QCheckBox *> calendarToggles() const { return m_calendarToggles; }
    QString gtdRoot() const { return m_root; }
    bool isLoaded() const { return m_descriptionLoaded && m_calendarsLoaded; }

    void save();
    void selectDirectory();
    void performMigration();

Q_SIGNALS:
    void loaded();
    void saved(const ConfigAreaItem &area);
    void saveFailed(const QString &message);
    void migrationFinished(bool ok);

private:
    // The steps of building the sheet: its sections in the scrolled column
    // (the id, name, icon and description; the folder; the migration), and
    // the fields' signals.
    void buildBasicInfo(QWidget *content, QVBoxLayout *column);
    void buildFolder(QWidget *content, QVBoxLayout *column);
    void buildMigration(QWidget *content, QVBoxLayout *column);
    void connectFields();
    void loadDescription();
    void loadAvailableCalendars();
    void showCalendars();
    void updateState() override;
    void showError(const QString &message);
    void send(bool moveFiles);
    ConfigAreaItem updatedRecord() const;
    int ask(Question question);

    ConfigAreaItem m_area;
    QList<ConfigAreaItem> m_others;
    QString m_originalDir;
    QString m_root;
    std::optional<QString> m_loadedDescription;
    bool m_descriptionEdited = false;
    bool m_descriptionLoaded = false;
    bool m_calendarsLoaded = false;
    bool m_busy = false;
    QStringList m_availableCalendars;
    QStringList m_selectedCalendars;
    Asker m_asker;

    QLineEdit *m_name = nullptr;
    IconField *m_icon = nullptr;
    QLineEdit *m_dir = nullptr;
    ReadableLabel *m_dirHint = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QLineEdit *m_migrateFrom = nullptr;
    QPushButton *m_migrate = nullptr;
    ReadableLabel *m_migrateStatus = nullptr;
    QPushButton *m_browse = nullptr;
    QVBoxLayout *m_calendarBox = nullptr;
    QLabel *m_loadingCalendars = nullptr;
    QList<QCheckBox *> m_calendarToggles;
    QLabel *m_error = nullptr;
    QPushButton *m_save = nullptr;
};
