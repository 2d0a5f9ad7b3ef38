#pragma once

class UniversalTaskEditSheet;
class QWidget;

// Builds the task editor's form: the header, the two columns of fields and
// the footer, into the sheet's widgets, each connected to the sheet.
class UniversalTaskEditForm
{
public:
    static QWidget *buildForm(UniversalTaskEditSheet *sheet);

private:
    static QWidget *buildHeader(UniversalTaskEditSheet *sheet);
    static QWidget *buildLeftColumn(UniversalTaskEditSheet *sheet);
    static QWidget *buildRightColumn(UniversalTaskEditSheet *sheet);
    static QWidget *buildProjectSection(UniversalTaskEditSheet *sheet);
    static QWidget *buildDatesSection(UniversalTaskEditSheet *sheet);
    static QWidget *buildCalendarSection(UniversalTaskEditSheet *sheet);
    static QWidget *buildTagsSection(UniversalTaskEditSheet *sheet);
    static QWidget *buildFooter(UniversalTaskEditSheet *sheet);
    static QWidget *buildRepeatSection(UniversalTaskEditSheet *sheet);
};
