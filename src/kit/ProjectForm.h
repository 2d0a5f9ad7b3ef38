#pragma once

#include <QFlags>
#include <QList>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

// The fields of a project as the project sheets show them, in one order and
// one look: a group with the title, the desired outcome and the notes; the
// area (with a warning where a new area moves the project's file); focus and
// evergreen; the defer and due dates. A sheet names the parts it offers and
// appends its own sections below. The form only holds the values: reading,
// checking and saving them is the sheet's work.
class ProjectForm : public QWidget
{
    Q_OBJECT
public:
    enum class Part {
        notes = 0x1,
        focus = 0x2,
        evergreen = 0x4,
        dates = 0x8,
        moveWarning = 0x10,
    };
    Q_DECLARE_FLAGS(Parts, Part)

    struct AreaChoice {
        QString id;
        QString name;
        QString icon;
    };

    explicit ProjectForm(Parts parts, QWidget *parent = nullptr);

    QLineEdit *titleField() const { return m_title; }
    QPlainTextEdit *outcomeField() const { return m_outcome; }
    QPlainTextEdit *notesField() const { return m_notes; }
    QComboBox *areaPicker() const { return m_area; }
    QLabel *moveWarning() const { return m_moveWarning; }
    QCheckBox *focusToggle() const { return m_focus; }
    QCheckBox *evergreenToggle() const { return m_evergreen; }
    QCheckBox *scheduledToggle() const { return m_useScheduled; }
    QDateEdit *scheduledPicker() const { return m_scheduled; }
    QCheckBox *deadlineToggle() const { return m_useDeadline; }
    QDateEdit *deadlinePicker() const { return m_deadline; }

    // Fills the area picker: first `noneText` (with an empty id) when given,
    // then the areas. An `areaId` the list lacks is added under
    // `fallbackName` so that the project's own area stays chosen.
    void setAreas(const QList<AreaChoice> &areas, const QString &noneText = {});
    void selectArea(const QString &areaId, const QString &fallbackName = {});
    // The area's name as the user reads it, without its icon.
    QString chosenAreaName() const;
    // Shows or hides the move warning (for forms built with it).
    void setMoveWarningShown(bool shown);

    // A section of the sheet's own below the form's groups.
    void addSection(QWidget *section);

private:
    QLineEdit *m_title = nullptr;
    QPlainTextEdit *m_outcome = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    QComboBox *m_area = nullptr;
    QLabel *m_moveWarning = nullptr;
    QWidget *m_moveRow = nullptr;
    QCheckBox *m_focus = nullptr;
    QCheckBox *m_evergreen = nullptr;
    QCheckBox *m_useScheduled = nullptr;
    QDateEdit *m_scheduled = nullptr;
    QCheckBox *m_useDeadline = nullptr;
    QDateEdit *m_deadline = nullptr;
    QVBoxLayout *m_column = nullptr;
    QList<AreaChoice> m_areas;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ProjectForm::Parts)
