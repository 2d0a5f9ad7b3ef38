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

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

// The sheet in which the user changes one delegate: name, primary area,
// assigned projects (grouped by area), linked mailboxes and notes. Save hands
// the changed delegate to onSave and closes once it is stored; when it is
// not, the sheet stays open with the user's input and the reason. An empty
// name is refused. Cancel changes nothing.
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
    void rebuildFolders();
    void showError(const QString &message);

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

    QLineEdit *m_name = nullptr;
    QComboBox *m_area = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QWidget *m_folderRows = nullptr;
    QVBoxLayout *m_folderLayout = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_cancel = nullptr;
};
