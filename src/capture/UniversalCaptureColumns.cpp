#include "capture/UniversalCaptureColumns.h"

#include "base/L.h"
#include "capture/CaptureChip.h"
#include "capture/CaptureStyle.h"
#include "capture/CaptureTagsSection.h"
#include "capture/UniversalCaptureSheet.h"
#include "kit/DateField.h"
#include "kit/GTDStateStyle.h"
#include "kit/NamedColor.h"
#include "kit/RepeatPickerView.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QStringList &universalStates()
{
    static const QStringList states{QStringLiteral("NEXT"), QStringLiteral("TODO"), QStringLiteral("WAITING"),
                                    QStringLiteral("SOMEDAY")};
    return states;
}

QString universalStateName(const QString &state)
{
    if (state == QLatin1String("NEXT"))
        return L::State::next();
    if (state == QLatin1String("WAITING"))
        return L::State::waiting();
    if (state == QLatin1String("SOMEDAY"))
        return L::State::someday();
    return L::State::todo();
}

QColor universalStateColor(const QString &state)
{
    if (state == QLatin1String("NEXT"))
        return NamedColor::green();
    if (state == QLatin1String("WAITING"))
        return NamedColor::orange();
    if (state == QLatin1String("SOMEDAY"))
        return NamedColor::secondary();
    return NamedColor::blue();
}

QCheckBox *universalCheck(const QString &name, const QString &symbol, const QColor &color, const QString &text,
                          QWidget *parent)
{
    auto *check = new QCheckBox(text, parent);
    check->setObjectName(name);
    check->setAccessibleName(text);
    check->setIcon(QIcon(SymbolIcon::pixmap(symbol, color, 12)));
    check->setFont(TextStyle::scaled(12));
    return check;
}

QDateEdit *universalDateEdit(const QString &name, const QString &accessible, QWidget *parent)
{
    QDateEdit *edit = DateField::create(name, accessible, QDate::currentDate(), parent);
    edit->hide();
    return edit;
}

} // namespace

QFrame *UniversalCaptureColumns::line(QWidget *parent, Qt::Orientation orientation)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(CaptureStyle::rgba(NamedColor::secondary(), 0.3)));
    return line;
}

QWidget *UniversalCaptureColumns::buildLeft(UniversalCaptureSheet *sheet)
{
    auto *column = new QWidget(sheet->m_body);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    const bool project = sheet->m_options.isProject;

    auto *outcomeBox = new QVBoxLayout;
    outcomeBox->setSpacing(4);
    outcomeBox->addWidget(CaptureStyle::caption(L::Capture::outcomeLabel(), column));
    sheet->m_outcome = new QLineEdit(column);
    sheet->m_outcome->setObjectName(QStringLiteral("captureOutcome"));
    sheet->m_outcome->setAccessibleName(L::Capture::outcomeLabel());
    sheet->m_outcome->setPlaceholderText(L::Capture::successfulOutcome());
    sheet->m_outcome->setFont(TextStyle::body());
    CaptureStyle::fillField(sheet->m_outcome, 8);
    outcomeBox->addWidget(sheet->m_outcome);
    stack->addLayout(outcomeBox);

    auto *titleBox = new QVBoxLayout;
    titleBox->setSpacing(4);
    titleBox->addWidget(CaptureStyle::caption(project ? L::Capture::projectName() : L::Capture::whatNeedsDone(), column));
    sheet->m_title = new QLineEdit(column);
    sheet->m_title->setObjectName(QStringLiteral("captureTitle"));
    sheet->m_title->setAccessibleName(project ? L::Capture::projectName() : L::Capture::whatNeedsDone());
    sheet->m_title->setPlaceholderText(project ? L::Capture::projectTitle() : L::Capture::taskTitle());
    QFont titleFont = TextStyle::title3();
    titleFont.setWeight(QFont::Medium);
    sheet->m_title->setFont(titleFont);
    CaptureStyle::fillField(sheet->m_title, 10);
    QObject::connect(sheet->m_title, &QLineEdit::textChanged, sheet, &UniversalCaptureSheet::refresh);
    titleBox->addWidget(sheet->m_title);
    stack->addLayout(titleBox);

    if (project) {
        auto *descriptionBox = new QVBoxLayout;
        descriptionBox->setSpacing(4);
        descriptionBox->addWidget(CaptureStyle::caption(L::Capture::description(), column));
        sheet->m_description = new QPlainTextEdit(column);
        sheet->m_description->setObjectName(QStringLiteral("captureDescription"));
        sheet->m_description->setAccessibleName(L::Capture::description());
        sheet->m_description->setFixedHeight(50);
        sheet->m_description->setTabChangesFocus(true);
        CaptureStyle::fillField(sheet->m_description, 6);
        descriptionBox->addWidget(sheet->m_description);
        stack->addLayout(descriptionBox);
    }

    auto *stateBox = new QVBoxLayout;
    stateBox->setSpacing(4);
    stateBox->addWidget(CaptureStyle::caption(L::Capture::state(), column));
    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    for (const QString &state : universalStates()) {
        auto *chip = new CaptureChip(GTDStateStyle::stateSymbol(state), universalStateName(state), universalStateColor(state), column);
        chip->setObjectName(QStringLiteral("stateChip:") + state);
        chip->setMetrics(8, 5, 5, 0.2);
        QObject::connect(chip, &CaptureChip::clicked, sheet, [sheet, state] { sheet->setState(state); });
        sheet->m_stateChips.append(chip);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    stateBox->addLayout(chips);
    stack->addLayout(stateBox);

    sheet->m_advanced = new QToolButton(column);
    sheet->m_advanced->setObjectName(QStringLiteral("advancedToggle"));
    sheet->m_advanced->setText(L::Capture::advancedOptions());
    sheet->m_advanced->setAccessibleName(L::Capture::advancedOptions());
    sheet->m_advanced->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    sheet->m_advanced->setAutoRaise(true);
    sheet->m_advanced->setCheckable(true);
    sheet->m_advanced->setFont(TextStyle::caption());
    QObject::connect(sheet->m_advanced, &QToolButton::toggled, sheet, &UniversalCaptureSheet::refresh);
    stack->addWidget(sheet->m_advanced, 0, Qt::AlignLeft);

    sheet->m_advancedContent = new QWidget(column);
    sheet->m_advancedContent->setObjectName(QStringLiteral("advancedContent"));
    auto *advanced = new QVBoxLayout(sheet->m_advancedContent);
    advanced->setContentsMargins(0, 0, 0, 0);
    advanced->setSpacing(6);
    advanced->addWidget(CaptureStyle::caption(L::Capture::repeat(), sheet->m_advancedContent));
    sheet->m_repeatPicker = new RepeatPickerView(false, sheet->m_advancedContent);
    sheet->m_repeatPicker->setObjectName(QStringLiteral("repeatPicker"));
    QObject::connect(sheet->m_repeatPicker, &RepeatPickerView::settingsChanged, sheet,
                     [sheet](const RepeatSettings &settings) { sheet->m_repeat = settings; });
    advanced->addWidget(sheet->m_repeatPicker);
    stack->addWidget(sheet->m_advancedContent);
    stack->addStretch(1);
    return column;
}

QWidget *UniversalCaptureColumns::buildRight(UniversalCaptureSheet *sheet)
{
    auto *column = new QWidget(sheet->m_body);
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(10);
    const bool project = sheet->m_options.isProject;

    stack->addLayout(buildAreaBox(sheet, column));
    if (!project) {
        stack->addWidget(buildProjectSection(sheet, column));
    } else {
        sheet->m_evergreen = universalCheck(QStringLiteral("evergreenCheck"), QStringLiteral("infinity"),
                                            NamedColor::green(), L::Capture::evergreen(), column);
        stack->addWidget(sheet->m_evergreen);
    }
    stack->addWidget(line(column, Qt::Horizontal));

    QVBoxLayout *dates = buildDates(sheet, column);
    if (!project)
        dates->addWidget(buildEffortRow(sheet, column));
    stack->addLayout(dates);

    sheet->m_calendarSection = buildCalendarSection(sheet);
    stack->addWidget(sheet->m_calendarSection);
    stack->addWidget(line(column, Qt::Horizontal));
    sheet->m_tags = new CaptureTagsSection(column);
    sheet->m_tags->newTagField()->installEventFilter(sheet);
    stack->addWidget(sheet->m_tags);
    stack->addStretch(1);
    return column;
}

QVBoxLayout *UniversalCaptureColumns::buildAreaBox(UniversalCaptureSheet *sheet, QWidget *column)
{
    auto *areaBox = new QVBoxLayout;
    areaBox->setSpacing(4);
    areaBox->addWidget(CaptureStyle::symbolText(QStringLiteral("tray.2.fill"), NamedColor::purple(),
                                                L::Capture::areaOfFocus(), 11, column, 6));
    sheet->m_areaMenu = new QComboBox(column);
    sheet->m_areaMenu->setObjectName(QStringLiteral("areaMenu"));
    sheet->m_areaMenu->setAccessibleName(L::Capture::areaOfFocus());
    QObject::connect(sheet->m_areaMenu, &QComboBox::activated, sheet, [sheet](int index) {
        sheet->m_areaId = sheet->m_areaMenu->itemData(index).toString();
        sheet->onAreaChanged();
    });
    areaBox->addWidget(sheet->m_areaMenu);
    return areaBox;
}

QWidget *UniversalCaptureColumns::buildProjectSection(UniversalCaptureSheet *sheet, QWidget *column)
{
    sheet->m_projectSection = new QWidget(column);
    sheet->m_projectSection->setObjectName(QStringLiteral("projectSection"));
    auto *box = new QVBoxLayout(sheet->m_projectSection);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(4);
    box->addWidget(CaptureStyle::symbolText(QStringLiteral("folder.fill"), NamedColor::pink(), L::Capture::project(),
                                            11, sheet->m_projectSection, 6));
    sheet->m_projectMenu = new QComboBox(sheet->m_projectSection);
    sheet->m_projectMenu->setObjectName(QStringLiteral("projectMenu"));
    sheet->m_projectMenu->setAccessibleName(L::Capture::project());
    QObject::connect(sheet->m_projectMenu, &QComboBox::activated, sheet,
                     [sheet](int index) { sheet->m_projectId = sheet->m_projectMenu->itemData(index).toString(); });
    box->addWidget(sheet->m_projectMenu);
    sheet->m_newProjectButton = new QToolButton(sheet->m_projectSection);
    sheet->m_newProjectButton->setObjectName(QStringLiteral("newProjectButton"));
    sheet->m_newProjectButton->setText(L::Capture::newProject());
    sheet->m_newProjectButton->setAccessibleName(L::Capture::newProject());
    sheet->m_newProjectButton->setIcon(
        QIcon(SymbolIcon::pixmap(QStringLiteral("plus.circle"), NamedColor::blue(), 12)));
    sheet->m_newProjectButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    sheet->m_newProjectButton->setAutoRaise(true);
    sheet->m_newProjectButton->setFont(TextStyle::caption());
    sheet->m_newProjectButton->setStyleSheet(QStringLiteral("color: %1;").arg(NamedColor::blue().name()));
    QObject::connect(sheet->m_newProjectButton, &QToolButton::clicked, sheet, [sheet] {
        sheet->m_creatingProject = true;
        sheet->refresh();
        sheet->m_newProjectTitle->setFocus();
    });
    box->addWidget(sheet->m_newProjectButton, 0, Qt::AlignLeft);
    box->addWidget(buildNewProjectRow(sheet));
    return sheet->m_projectSection;
}

QWidget *UniversalCaptureColumns::buildNewProjectRow(UniversalCaptureSheet *sheet)
{
    sheet->m_newProjectRow = new QWidget(sheet->m_projectSection);
    auto *rowStack = new QVBoxLayout(sheet->m_newProjectRow);
    rowStack->setContentsMargins(0, 0, 0, 0);
    rowStack->setSpacing(4);
    sheet->m_newProjectTitle = new QLineEdit(sheet->m_newProjectRow);
    sheet->m_newProjectTitle->setObjectName(QStringLiteral("newProjectTitle"));
    sheet->m_newProjectTitle->setAccessibleName(L::Capture::projectTitle());
    sheet->m_newProjectTitle->setPlaceholderText(L::Capture::projectTitle());
    CaptureStyle::fillField(sheet->m_newProjectTitle, 4, 4);
    QObject::connect(sheet->m_newProjectTitle, &QLineEdit::textChanged, sheet, &UniversalCaptureSheet::refresh);
    sheet->m_newProjectTitle->installEventFilter(sheet);
    rowStack->addWidget(sheet->m_newProjectTitle);
    auto *buttons = new QHBoxLayout;
    sheet->m_newProjectCreate = new QPushButton(L::Capture::create(), sheet->m_newProjectRow);
    sheet->m_newProjectCreate->setObjectName(QStringLiteral("newProjectCreate"));
    sheet->m_newProjectCreate->setFont(TextStyle::caption());
    QObject::connect(sheet->m_newProjectCreate, &QPushButton::clicked, sheet,
                     &UniversalCaptureSheet::createProjectAndSelect);
    auto *cancelRow = new QPushButton(L::Capture::cancel(), sheet->m_newProjectRow);
    cancelRow->setObjectName(QStringLiteral("newProjectCancel"));
    cancelRow->setFont(TextStyle::caption());
    QObject::connect(cancelRow, &QPushButton::clicked, sheet, [sheet] {
        sheet->m_creatingProject = false;
        sheet->m_newProjectTitle->clear();
        sheet->refresh();
    });
    buttons->addWidget(sheet->m_newProjectCreate);
    buttons->addWidget(cancelRow);
    buttons->addStretch(1);
    rowStack->addLayout(buttons);
    return sheet->m_newProjectRow;
}

QVBoxLayout *UniversalCaptureColumns::buildDates(UniversalCaptureSheet *sheet, QWidget *column)
{
    auto *dates = new QVBoxLayout;
    dates->setSpacing(8);
    dates->addWidget(CaptureStyle::caption(L::Capture::dates(), column));
    auto *deferRow = new QHBoxLayout;
    sheet->m_hasScheduled = universalCheck(QStringLiteral("deferCheck"), QStringLiteral("calendar"), NamedColor::blue(),
                                           L::Capture::defer(), column);
    sheet->m_scheduled = universalDateEdit(QStringLiteral("deferDate"), L::Capture::defer(), column);
    deferRow->addWidget(sheet->m_hasScheduled);
    deferRow->addStretch(1);
    deferRow->addWidget(sheet->m_scheduled);
    dates->addLayout(deferRow);
    auto *dueRow = new QHBoxLayout;
    sheet->m_hasDeadline = universalCheck(QStringLiteral("dueCheck"), QStringLiteral("flag.fill"), NamedColor::red(),
                                          L::Capture::due(), column);
    sheet->m_deadline = universalDateEdit(QStringLiteral("dueDate"), L::Capture::due(), column);
    dueRow->addWidget(sheet->m_hasDeadline);
    dueRow->addStretch(1);
    dueRow->addWidget(sheet->m_deadline);
    dates->addLayout(dueRow);
    QObject::connect(sheet->m_hasScheduled, &QCheckBox::toggled, sheet, &UniversalCaptureSheet::refresh);
    QObject::connect(sheet->m_hasDeadline, &QCheckBox::toggled, sheet, &UniversalCaptureSheet::refresh);
    return dates;
}

QWidget *UniversalCaptureColumns::buildEffortRow(UniversalCaptureSheet *sheet, QWidget *column)
{
    sheet->m_effortRow = new QWidget(column);
    auto *effortRow = new QHBoxLayout(sheet->m_effortRow);
    effortRow->setContentsMargins(0, 0, 0, 0);
    effortRow->addWidget(CaptureStyle::symbolText(QStringLiteral("clock.badge.questionmark"), NamedColor::purple(),
                                                  L::Capture::effort(), 12, sheet->m_effortRow));
    effortRow->addStretch(1);
    sheet->m_effortButton = new QToolButton(sheet->m_effortRow);
    sheet->m_effortButton->setObjectName(QStringLiteral("effortButton"));
    sheet->m_effortButton->setAccessibleName(L::Capture::effort());
    sheet->m_effortButton->setPopupMode(QToolButton::InstantPopup);
    sheet->m_effortButton->setFont(TextStyle::scaled(12));
    auto *menu = new QMenu(sheet->m_effortButton);
    // The menu is filled as it opens, with the effort chosen now checked.
    QObject::connect(menu, &QMenu::aboutToShow, sheet, [sheet, menu] {
        menu->clear();
        QAction *none = menu->addAction(L::Capture::dateNone());
        none->setCheckable(true);
        none->setChecked(!sheet->m_effort);
        QObject::connect(none, &QAction::triggered, sheet, [sheet] { sheet->setEffort(std::nullopt); });
        menu->addSeparator();
        for (const auto &option : UniversalCaptureSheet::effortOptions()) {
            QAction *action = menu->addAction(option.first);
            action->setCheckable(true);
            action->setChecked(sheet->m_effort == option.second);
            const QString value = option.second;
            QObject::connect(action, &QAction::triggered, sheet, [sheet, value] { sheet->setEffort(value); });
        }
    });
    sheet->m_effortButton->setMenu(menu);
    effortRow->addWidget(sheet->m_effortButton);
    return sheet->m_effortRow;
}

QWidget *UniversalCaptureColumns::buildCalendarSection(UniversalCaptureSheet *sheet)
{
    auto *section = new QWidget(sheet->m_body);
    section->setObjectName(QStringLiteral("calendarSection"));
    auto *stack = new QVBoxLayout(section);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(line(section, Qt::Horizontal));
    sheet->m_createEvent = universalCheck(QStringLiteral("createEventCheck"), QStringLiteral("calendar.badge.plus"),
                                          NamedColor::blue(), L::Capture::createCalendarEvent(), section);
    QObject::connect(sheet->m_createEvent, &QCheckBox::toggled, sheet, &UniversalCaptureSheet::refresh);
    stack->addWidget(sheet->m_createEvent);
    sheet->m_eventRows = new QWidget(section);
    auto *rows = new QVBoxLayout(sheet->m_eventRows);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    auto *calendarRow = new QHBoxLayout;
    calendarRow->addWidget(CaptureStyle::caption(L::Capture::calendar(), sheet->m_eventRows));
    sheet->m_calendarMenu = new QComboBox(sheet->m_eventRows);
    sheet->m_calendarMenu->setObjectName(QStringLiteral("calendarMenu"));
    sheet->m_calendarMenu->setAccessibleName(L::Capture::calendar());
    sheet->m_calendarMenu->addItem(L::Capture::select(), QString());
    calendarRow->addWidget(sheet->m_calendarMenu, 1);
    rows->addLayout(calendarRow);
    auto *timeRow = new QHBoxLayout;
    timeRow->addWidget(CaptureStyle::caption(L::Capture::time(), sheet->m_eventRows));
    sheet->m_eventTime = new QTimeEdit(QTime(9, 0), sheet->m_eventRows);
    sheet->m_eventTime->setObjectName(QStringLiteral("eventTime"));
    sheet->m_eventTime->setAccessibleName(L::Capture::time());
    sheet->m_eventTime->setDisplayFormat(QStringLiteral("HH:mm"));
    timeRow->addWidget(sheet->m_eventTime);
    timeRow->addWidget(CaptureStyle::caption(L::Capture::duration(), sheet->m_eventRows));
    sheet->m_eventDuration = new QComboBox(sheet->m_eventRows);
    sheet->m_eventDuration->setObjectName(QStringLiteral("eventDuration"));
    sheet->m_eventDuration->setAccessibleName(L::Capture::duration());
    sheet->m_eventDuration->addItem(L::Capture::duration30m(), 30);
    sheet->m_eventDuration->addItem(L::Capture::duration1h(), 60);
    sheet->m_eventDuration->addItem(L::Capture::duration2h(), 120);
    sheet->m_eventDuration->addItem(L::Home::allDay(), 0);
    sheet->m_eventDuration->setCurrentIndex(1);
    timeRow->addWidget(sheet->m_eventDuration);
    rows->addLayout(timeRow);
    stack->addWidget(sheet->m_eventRows);
    return section;
}
