#pragma once

#include "capture/CaptureMode.h"

#include <QList>

#include <functional>

struct GTDItemData;
class GTDStateChip;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QString;
class QToolButton;
class Theme;
class QVBoxLayout;
class QWidget;

// Builds the capture sheet's form sections for the item type and mode it was
// opened with, fills them from the item's data and hands back their controls.
// What the user does in them reaches the sheet through the handlers; the
// sheet keeps the data, reads the controls and decides what follows.
class GTDCaptureSections
{
public:
    // How the form is built: for what, from what, and into which widget.
    struct Setup
    {
        CaptureItemType itemType = CaptureItemType::task;
        CaptureMode mode = CaptureMode::standard;
        const GTDItemData *data = nullptr; // the values the controls start with
        QWidget *host = nullptr;           // the sheet: its font, and the owner of the connections
        QWidget *formWidget = nullptr;     // the parent of every section
        const Theme *theme = nullptr;
    };
    // What the form's controls ask of the sheet.
    struct Handlers
    {
        std::function<void()> edited;                          // a text or flag changed
        std::function<void(const QString &)> stateChosen;      // a state chip clicked: its keyword
        std::function<void(const QString &)> areaChosen;       // the area menu: the area's id
        std::function<void(const QString &)> projectChosen;    // the project menu: the project's id
        std::function<void()> nameNewProject;                  // the new-project button
        std::function<void()> createProject;                   // the new-project row's Create
        std::function<void()> cancelNaming;                    // the new-project row's Cancel
    };
    // The controls built. A section the form does not show for its item type
    // and mode (the outcome of a quick add, the description of a task, the
    // location of a project, the tags and focus of the shorter forms) leaves
    // its controls null.
    struct Fields
    {
        QLineEdit *title = nullptr;
        QLineEdit *outcome = nullptr;
        QPlainTextEdit *description = nullptr;
        QList<GTDStateChip *> chips;
        QWidget *waitingSection = nullptr;
        QLineEdit *waitingFor = nullptr;
        QToolButton *delegateMenu = nullptr; // its menu is filled by the sheet with the delegates
        QComboBox *areaMenu = nullptr;
        QComboBox *projectMenu = nullptr;
        QToolButton *newProjectButton = nullptr;
        QWidget *newProjectRow = nullptr;
        QLineEdit *newProjectTitle = nullptr;
        QPushButton *newProjectCreate = nullptr;
        QLineEdit *tags = nullptr;
        QCheckBox *focus = nullptr;
        QCheckBox *evergreen = nullptr;
    };

    // The title, outcome, description, state, area, project, tags and focus
    // sections the mode shows, into `form`.
    static Fields build(const Setup &setup, const Handlers &handlers, QVBoxLayout *form);

private:
    // A section of `form` headed by `label` (none when empty); returns its
    // layout.
    static QVBoxLayout *addSection(QVBoxLayout *form, QWidget *owner, const QString &label, int spacing,
                                   QWidget **sectionOut = nullptr);

    // The sections, in the order the form shows them.
    static void addTitle(const Setup &setup, const Handlers &handlers, QVBoxLayout *form, Fields &fields);
    static void addOutcome(const Setup &setup, const Handlers &handlers, QVBoxLayout *form, Fields &fields);
    static void addDescription(const Setup &setup, QVBoxLayout *form, Fields &fields);
    // One chip per state the item may take.
    static void addStates(const Setup &setup, const Handlers &handlers, QVBoxLayout *form, Fields &fields);
    // Who the item waits for, typed or picked from the delegates.
    static void addWaitingFor(const Setup &setup, const Handlers &handlers, QVBoxLayout *form, Fields &fields);
    // The area and project menus, with the button that names a new project.
    static void addLocation(const Setup &setup, const Handlers &handlers, QVBoxLayout *form, Fields &fields);
    // The row that names a new project in place of the project menu.
    static QWidget *buildNewProjectRow(const Setup &setup, const Handlers &handlers, Fields &fields);
    static void addTags(const Setup &setup, QVBoxLayout *form, Fields &fields);
    // The focus flag, and for a project its evergreen flag.
    static void addFocus(const Setup &setup, QVBoxLayout *form, Fields &fields);
};
