/*
 * Builds the shared form for a project's title, outcome and area, with further fields chosen by
 * the parts flags. The constructor stacks group boxes in one column; addSection appends a caller's
 * own widget below them. The area box is filled in two steps, setAreas first and then selectArea,
 * because the selection searches the items already there. chosenAreaName reads the choice back
 * through the list that setAreas stored.
 */
#include "kit/ProjectForm.h"

#include "kit/DateField.h"

#include "base/L.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A text box two lines high that grows with its text up to five lines.
QPlainTextEdit *projectFormTextBox(const QString &name, const QString &accessibleName, QWidget *parent)
{
    auto *box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    // Tab moves on to the next field instead of typing a tab character into the text.
    box->setTabChangesFocus(true);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto fit = [box] {
        const int line = box->fontMetrics().lineSpacing();
        // A plain text document reports its height in lines, not pixels, so the value can be
        // clamped directly and multiplied by the line spacing below.
        const int lines = std::clamp(int(box->document()->size().height()), 2, 5);
        // With a line spacing of 16, a document margin of 4 and a frame of 1, three lines give 48
        // + 8 + 2 = 58 pixels.
        box->setFixedHeight(line * lines + 2 * int(box->document()->documentMargin()) + 2 * box->frameWidth());
    };
    // The box is the context object, so the connection ends with it. fit changes only the height,
    // never the text, and so does not trigger itself.
    QObject::connect(box->document(), &QTextDocument::contentsChanged, box, fit);
    fit();
    return box;
}

// A field with a small symbol before it.
QWidget *projectFormWithSymbol(const QString &symbol, const QColor &color, QWidget *field, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *glyph = new QLabel(row);
    // The pixmap is drawn once, for the pixel ratio the parent has at this moment.
    glyph->setPixmap(SymbolIcon::pixmap(symbol, color, 14, parent->devicePixelRatioF()));
    layout->addWidget(glyph, 0, Qt::AlignVCenter);
    // Adding the field to the layout makes it a child of the row, so hiding the row hides symbol
    // and field together.
    layout->addWidget(field, 1);
    return row;
}

QDateEdit *projectFormDatePicker(const QString &name, const QString &accessibleName, const QDate &day, QWidget *parent)
{
    return DateField::create(name, accessibleName, day, parent);
}

} // namespace

ProjectForm::ProjectForm(Parts parts, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("projectForm"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);

    auto *details = new QGroupBox(L::text(QStringLiteral("projects.projectDetails")), this);
    auto *detailsForm = new QFormLayout(details);
    // A field that does not fit beside its label moves to the line below it, which keeps a narrow
    // form usable.
    detailsForm->setRowWrapPolicy(QFormLayout::WrapLongRows);
    m_title = new QLineEdit(details);
    m_title->setObjectName(QStringLiteral("projectFormTitle"));
    m_title->setAccessibleName(L::text(QStringLiteral("projects.titleLabel")));
    m_title->setPlaceholderText(L::text(QStringLiteral("projects.projectTitle")));
    detailsForm->addRow(L::text(QStringLiteral("projects.titleLabel")), m_title);
    m_outcome = projectFormTextBox(QStringLiteral("projectFormOutcome"), L::text(QStringLiteral("projects.desiredOutcome")),
                               details);
    m_outcome->setPlaceholderText(L::text(QStringLiteral("projects.successfulOutcome")));
    detailsForm->addRow(L::text(QStringLiteral("projects.desiredOutcome")), m_outcome);
    if (parts.testFlag(Part::notes)) {
        m_notes = projectFormTextBox(QStringLiteral("projectFormNotes"), L::text(QStringLiteral("projects.notes")), details);
        detailsForm->addRow(L::text(QStringLiteral("projects.notes")), m_notes);
    }
    m_column->addWidget(details);

    auto *location = new QGroupBox(L::text(QStringLiteral("areas.location")), this);
    auto *locationLayout = new QVBoxLayout(location);
    auto *areaForm = new QFormLayout;
    areaForm->setRowWrapPolicy(QFormLayout::WrapLongRows);
    m_area = new QComboBox(location);
    m_area->setObjectName(QStringLiteral("projectFormArea"));
    m_area->setAccessibleName(L::text(QStringLiteral("projects.areaOfFocus")));
    // The box takes its width hint from the minimum length of 12 characters set below, not from
    // its longest item, so a long area name does not widen the form.
    m_area->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_area->setMinimumContentsLength(12);
    areaForm->addRow(L::text(QStringLiteral("projects.areaOfFocus")), m_area);
    locationLayout->addLayout(areaForm);
    if (parts.testFlag(Part::moveWarning)) {
        m_moveWarning = new QLabel(L::text(QStringLiteral("areas.projectWillBeMoved")), location);
        m_moveWarning->setObjectName(QStringLiteral("projectFormMoveWarning"));
        m_moveWarning->setFont(TextStyle::scaled(12));
        m_moveWarning->setWordWrap(true);
        // NamedColor::orange() is 0xff, 0x95, 0x00, so the style reads "color: #ff9500;" and
        // matches the symbol beside it.
        m_moveWarning->setStyleSheet(QStringLiteral("color: %1;").arg(NamedColor::orange().name()));
        // The whole row is kept, not just the label, because setMoveWarningShown has to show and
        // hide the symbol as well.
        m_moveRow = projectFormWithSymbol(QStringLiteral("exclamationmark.triangle.fill"), NamedColor::orange(), m_moveWarning,
                               location);
        locationLayout->addWidget(m_moveRow);
        m_moveRow->hide();
    }
    m_column->addWidget(location);

    // The settings box is created only when at least one of its two parts is wanted, so no empty
    // box appears.
    if (parts.testFlag(Part::focus) || parts.testFlag(Part::evergreen)) {
        auto *settings = new QGroupBox(L::text(QStringLiteral("areas.settings")), this);
        auto *settingsLayout = new QVBoxLayout(settings);
        if (parts.testFlag(Part::focus)) {
            m_focus = new QCheckBox(L::text(QStringLiteral("areas.focusSetting")), settings);
            m_focus->setObjectName(QStringLiteral("projectFormFocus"));
            settingsLayout->addWidget(projectFormWithSymbol(QStringLiteral("star.fill"), NamedColor::yellow(), m_focus, settings));
        }
        if (parts.testFlag(Part::evergreen)) {
            m_evergreen = new QCheckBox(L::text(QStringLiteral("areas.evergreenSetting")), settings);
            m_evergreen->setObjectName(QStringLiteral("projectFormEvergreen"));
            m_evergreen->setToolTip(L::text(QStringLiteral("projects.evergreenHelp")));
            settingsLayout->addWidget(
                projectFormWithSymbol(QStringLiteral("infinity"), NamedColor::green(), m_evergreen, settings));
            auto *help = new QLabel(L::text(QStringLiteral("projects.evergreenHelp")), settings);
            help->setFont(TextStyle::scaled(11));
            help->setWordWrap(true);
            help->setForegroundRole(QPalette::PlaceholderText);
            settingsLayout->addWidget(help);
        }
        m_column->addWidget(settings);
    }

    if (parts.testFlag(Part::dates)) {
        auto *dates = new QGroupBox(L::text(QStringLiteral("projects.dates")), this);
        auto *dateForm = new QFormLayout(dates);
        dateForm->setRowWrapPolicy(QFormLayout::WrapLongRows);
        const QDate today = QDate::currentDate();
        m_useScheduled = new QCheckBox(L::text(QStringLiteral("projects.scheduledDefer")), dates);
        m_useScheduled->setObjectName(QStringLiteral("projectFormUseScheduled"));
        m_scheduled = projectFormDatePicker(QStringLiteral("projectFormScheduled"), L::text(QStringLiteral("projects.startDate")),
                                 today, dates);
        m_useDeadline = new QCheckBox(L::text(QStringLiteral("projects.deadlineDue")), dates);
        m_useDeadline->setObjectName(QStringLiteral("projectFormUseDeadline"));
        m_deadline = projectFormDatePicker(QStringLiteral("projectFormDeadline"), L::text(QStringLiteral("projects.dueDate")),
                                today.addDays(7), dates);
        // The check boxes stand in the label column, each in front of the date it switches on.
        dateForm->addRow(m_useScheduled, m_scheduled);
        dateForm->addRow(m_useDeadline, m_deadline);
        auto showPickers = [this] {
            // Only the enabled state follows the check box. A picker that is switched off keeps
            // its day, so whether a date applies has to be read from the check box.
            m_scheduled->setEnabled(m_useScheduled->isChecked());
            m_deadline->setEnabled(m_useDeadline->isChecked());
        };
        // Called once by hand, since toggled is not emitted for the state the boxes start with.
        showPickers();
        connect(m_useScheduled, &QCheckBox::toggled, this, showPickers);
        connect(m_useDeadline, &QCheckBox::toggled, this, showPickers);
        m_column->addWidget(dates);
    }
}

void ProjectForm::setAreas(const QList<AreaChoice> &areas, const QString &noneText)
{
    m_areas = areas;
    // Clearing and refilling change the current index. Blocking the signals keeps listeners from
    // taking these steps for a choice by the user. It also means they are not told that the old
    // choice is gone.
    const QSignalBlocker block(m_area);
    m_area->clear();
    // The entry for no area carries an empty id and comes first; with an empty noneText there is
    // no such entry.
    if (!noneText.isEmpty())
        m_area->addItem(noneText, QString());
    // The id is stored as the item's data, because the visible text may have the icon and a space
    // in front of the name.
    for (const AreaChoice &area : areas)
        m_area->addItem(area.icon.isEmpty() ? area.name : area.icon + QLatin1Char(' ') + area.name, area.id);
}

void ProjectForm::selectArea(const QString &areaId, const QString &fallbackName)
{
    int index = m_area->findData(areaId);
    if (index < 0 && !areaId.isEmpty()) {
        // An area that is not configured stays chosen as it is.
        m_area->addItem(fallbackName.isEmpty() ? areaId : fallbackName, areaId);
        index = m_area->count() - 1;
    }
    // An empty id without an entry for no area leaves index at -1, which clears the selection.
    m_area->setCurrentIndex(index);
}

QString ProjectForm::chosenAreaName() const
{
    const QString id = m_area->currentData().toString();
    // Looking the name up by id gives it without the icon that the item's text may start with.
    for (const AreaChoice &area : m_areas) {
        if (area.id == id)
            return area.name;
    }
    // Reached for the entry for no area and for an area added by selectArea; both were added
    // without an icon, so the text is the bare label. With nothing selected it is empty.
    return m_area->currentText();
}

void ProjectForm::setMoveWarningShown(bool shown)
{
    // The row exists only in a form built with Part::moveWarning; in others the call changes
    // nothing.
    if (m_moveRow)
        m_moveRow->setVisible(shown);
}

void ProjectForm::addSection(QWidget *section)
{
    // The form becomes the parent and deletes the section with itself. Sections appear in the
    // order they are added.
    section->setParent(this);
    m_column->addWidget(section);
}

#include "moc_ProjectForm.cpp"
