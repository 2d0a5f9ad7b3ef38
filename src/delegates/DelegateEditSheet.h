#pragma once

#include "data/Delegate.h"
#include "data/HalvornOutcome.h"
#include "data/mail/IMAPLinkedFolder.h"
#include "delegates/AreaEntry.h"
#include "delegates/ProjectEntry.h"

#include "kit/Sheet.h"

#include <QDialog>
#include <QHash>
#include <QSet>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// The sheet in which the user changes one delegate: name, primary area,
// assigned projects (grouped by area), linked mailboxes and notes. Save reads
// the delegate from halvornd again in the background and hands onSave that
// record with only the members the user changed set to the user's values;
// the sheet closes once it is stored, and when it is not, stays open with the
// user's input and the reason. When a member the user changed was changed
// elsewhere too since the sheet opened, nothing is handed on: the sheet names
// the members and offers Reload (a second Save writes the user's values over
// them). An empty name is refused. Cancel changes nothing.
class DelegateEditSheet : public Sheet
{
    Q_OBJECT
public:
    using WriteDone = std::function<void(const HalvornOutcome &outcome)>;
    using SaveAction = std::function<void(const Delegate &delegate, WriteDone done)>;

    DelegateEditSheet(const Delegate &delegate, const QList<AreaEntry> &areas, const QList<ProjectEntry> &projects,
                      const QList<IMAPLinkedFolder> &imapFolders, SaveAction onSave, QWidget *parent = nullptr);

    QLineEdit *nameField() const { return m_name; }
    QComboBox *areaPicker() const { return m_area; }
    QPlainTextEdit *notesField() const { return m_notes; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *reloadButton() const { return m_reload; }
    QCheckBox *projectSwitch(const QString &projectId) const { return m_projectSwitches.value(projectId); }
    // The group headings of the projects section, in order.
    QStringList groupHeadings() const { return m_groupHeadings; }
    const QSet<QString> &linkedFolderIds() const { return m_linkedFolderIds; }
    // The linked mailboxes listed (those among the known folders), in order.
    QStringList listedFolderIds() const;
    QString errorText() const;
    bool isSaving() const { return m_saving; }

    // The delegate Save would store now.
    Delegate editedDelegate() const;
    void addFolder(const IMAPLinkedFolder &folder);
    void removeFolder(const QString &folderId);
    void save();

private:
    // The form's sections, top to bottom, each headed by its title: name,
    // primary area, linked projects, email folders and notes.
    void addNameSection(QWidget *form, QVBoxLayout *layout);
    void addAreaSection(QWidget *form, QVBoxLayout *layout);
    void addProjectsSection(QWidget *form, QVBoxLayout *layout);
    void addFoldersSection(QWidget *form, QVBoxLayout *layout);
    void addNotesSection(QWidget *form, QVBoxLayout *layout);
    // The error line, the reload button and Save and Cancel.
    void buildFooter(QVBoxLayout *outer);
    void rebuildFolders();
    void showError(const QString &message);
    void finishCheck(const std::optional<Delegate> &current, const Delegate &edited, bool checked);
    void send(const Delegate &toSave);
    // Fills the form from the delegate as halvornd holds it now; the user's
    // unsaved input goes.
    void reload();

    Delegate m_delegate;
    QList<AreaEntry> m_areas;
    QList<ProjectEntry> m_projects;
    QList<IMAPLinkedFolder> m_imapFolders;
    SaveAction m_onSave;
    QSet<QString> m_selectedProjectIds;
    QSet<QString> m_linkedFolderIds;
    QHash<QString, QCheckBox *> m_projectSwitches;
    QStringList m_groupHeadings;
    bool m_saving = false;
    bool m_overwriteAllowed = false;
    std::optional<Delegate> m_current;   // halvornd's record at the last clash

    QLineEdit *m_name = nullptr;
    QComboBox *m_area = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QWidget *m_folderRows = nullptr;
    QVBoxLayout *m_folderLayout = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_reload = nullptr;
};
