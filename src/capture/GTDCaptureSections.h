#pragma once

class GTDCaptureSheet;
class QFrame;
class QString;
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
};
