#pragma once

class GTDCaptureSheet;
class QFrame;
class QString;
class Theme;
class QVBoxLayout;
class QWidget;

// Builds the capture sheet's form sections into the sheet's widgets, each
// connected to the sheet, for the item type and mode it was opened with.
class GTDCaptureSections
{
public:
    // The title, outcome, description, state, area, project, dates, tags and
    // focus sections the sheet's mode shows, into `form`.
    static void build(GTDCaptureSheet *sheet, QVBoxLayout *form);

private:
    // A section of `form` headed by `label` (none when empty); returns its
    // layout.
    static QVBoxLayout *addSection(QVBoxLayout *form, QWidget *owner, const QString &label, int spacing,
                                   QWidget **sectionOut = nullptr);

    // The sections, in the order the form shows them.
    static void addTitle(GTDCaptureSheet *sheet, QVBoxLayout *form, bool project);
    static void addOutcome(GTDCaptureSheet *sheet, QVBoxLayout *form);
    static void addDescription(GTDCaptureSheet *sheet, QVBoxLayout *form);
    // One chip per state the item may take.
    static void addStates(GTDCaptureSheet *sheet, QVBoxLayout *form, const Theme &theme, bool project);
    // Who the item waits for, typed or picked from the delegates.
    static void addWaitingFor(GTDCaptureSheet *sheet, QVBoxLayout *form);
    // The area and project menus, with the button that names a new project.
    static void addLocation(GTDCaptureSheet *sheet, QVBoxLayout *form, const Theme &theme);
    // The row that names a new project in place of the project menu.
    static QWidget *buildNewProjectRow(GTDCaptureSheet *sheet);
    static void addTags(GTDCaptureSheet *sheet, QVBoxLayout *form);
    // The focus flag, and for a project its evergreen flag.
    static void addFocus(GTDCaptureSheet *sheet, QVBoxLayout *form, const Theme &theme, bool project);
};
