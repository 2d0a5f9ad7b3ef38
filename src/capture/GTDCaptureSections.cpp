#include "capture/GTDCaptureSections.h"

#include "base/L.h"
#include "capture/CaptureStyle.h"
#include "capture/GTDCaptureSheet.h"
#include "capture/GTDStateChip.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

QVBoxLayout *GTDCaptureSections::addSection(QVBoxLayout *form, QWidget *owner, const QString &label, int spacing,
                                            QWidget **sectionOut)
{
    auto *section = new QWidget(owner);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    if (!label.isEmpty())
        layout->addWidget(CaptureStyle::caption(label, section));
    form->addWidget(section);
    if (sectionOut)
        *sectionOut = section;
    return layout;
}

void GTDCaptureSections::build(GTDCaptureSheet *sheet, QVBoxLayout *form)
{
    const Theme &theme = ThemeAwareView::themeFor(sheet->parentWidget() ? sheet->parentWidget() : sheet);
    const bool project = sheet->m_options.itemType == CaptureItemType::project;
    const CaptureMode mode = sheet->m_options.mode;
    const bool withTagsAndFocus = mode == CaptureMode::full || mode == CaptureMode::edit;

    addTitle(sheet, form, project);
    if (mode != CaptureMode::quickAdd)
        addOutcome(sheet, form);
    if (project)
        addDescription(sheet, form);
    form->addWidget(CaptureStyle::divider(sheet->m_formWidget));
    addStates(sheet, form, theme, project);
    addWaitingFor(sheet, form);
    if (mode != CaptureMode::quickAdd && !project) {
        form->addWidget(CaptureStyle::divider(sheet->m_formWidget));
        addLocation(sheet, form, theme);
    }
    if (withTagsAndFocus) {
        form->addWidget(CaptureStyle::divider(sheet->m_formWidget));
        addTags(sheet, form);
    }
    if (withTagsAndFocus || project) {
        form->addWidget(CaptureStyle::divider(sheet->m_formWidget));
        addFocus(sheet, form, theme, project);
    }
}

void GTDCaptureSections::addTitle(GTDCaptureSheet *sheet, QVBoxLayout *form, bool project)
{
    auto *title = addSection(form, sheet->m_formWidget,
                             project ? L::Capture::projectName() : L::Capture::whatNeedsDone(), 6);
    sheet->m_title = new QLineEdit(sheet->m_data.title, sheet->m_formWidget);
    sheet->m_title->setObjectName(QStringLiteral("captureTitle"));
    sheet->m_title->setAccessibleName(L::Common::title());
    sheet->m_title->setPlaceholderText(project ? L::Placeholder::projectTitle() : L::Placeholder::taskTitle());
    sheet->m_title->setFont(TextStyle::title3());
    sheet->m_title->setFrame(false);
    QObject::connect(sheet->m_title, &QLineEdit::textChanged, sheet, &GTDCaptureSheet::refresh);
    title->addWidget(sheet->m_title);
}

void GTDCaptureSections::addOutcome(GTDCaptureSheet *sheet, QVBoxLayout *form)
{
    auto *outcome = addSection(form, sheet->m_formWidget, L::Capture::outcomeLabel(), 6);
    sheet->m_outcome = new QLineEdit(sheet->m_data.outcome, sheet->m_formWidget);
    sheet->m_outcome->setObjectName(QStringLiteral("captureOutcome"));
    sheet->m_outcome->setAccessibleName(L::Capture::outcomeLabel());
    sheet->m_outcome->setPlaceholderText(L::Placeholder::whatDoesDoneLookLike());
    sheet->m_outcome->setFrame(false);
    QObject::connect(sheet->m_outcome, &QLineEdit::textChanged, sheet, &GTDCaptureSheet::refresh);
    outcome->addWidget(sheet->m_outcome);
}

void GTDCaptureSections::addDescription(GTDCaptureSheet *sheet, QVBoxLayout *form)
{
    auto *description = addSection(form, sheet->m_formWidget, L::Common::description(), 6);
    sheet->m_description = new QPlainTextEdit(sheet->m_formWidget);
    sheet->m_description->setObjectName(QStringLiteral("captureDescription"));
    sheet->m_description->setAccessibleName(L::Common::description());
    sheet->m_description->setPlaceholderText(L::Placeholder::briefDescription());
    sheet->m_description->setTabChangesFocus(true);
    sheet->m_description->setFixedHeight(QFontMetrics(sheet->font()).lineSpacing() * 4 + 12);
    description->addWidget(sheet->m_description);
}

void GTDCaptureSections::addStates(GTDCaptureSheet *sheet, QVBoxLayout *form, const Theme &theme, bool project)
{
    auto *state = addSection(form, sheet->m_formWidget, L::Common::state(), 8);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    const QStringList states = project ? QStringList{QStringLiteral("PROJECT")}
                                       : QStringList{QStringLiteral("NEXT"), QStringLiteral("TODO"),
                                                     QStringLiteral("WAITING"), QStringLiteral("SOMEDAY")};
    for (const QString &keyword : states) {
        auto *chip = new GTDStateChip(keyword, theme, sheet->m_formWidget);
        QObject::connect(chip, &GTDStateChip::clicked, sheet, [sheet, keyword] {
            sheet->m_data.state = keyword;
            sheet->refresh();
        });
        sheet->m_chips.append(chip);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    state->addLayout(chips);
}

void GTDCaptureSections::addWaitingFor(GTDCaptureSheet *sheet, QVBoxLayout *form)
{
    auto *waiting = addSection(form, sheet->m_formWidget, L::Common::waitingFor(), 6, &sheet->m_waitingSection);
    auto *waitingRow = new QHBoxLayout;
    sheet->m_waitingFor = new QLineEdit(sheet->m_data.waitingFor, sheet->m_formWidget);
    sheet->m_waitingFor->setObjectName(QStringLiteral("waitingFor"));
    sheet->m_waitingFor->setAccessibleName(L::Common::waitingFor());
    sheet->m_waitingFor->setPlaceholderText(L::Placeholder::whoOrWhatWaiting());
    QObject::connect(sheet->m_waitingFor, &QLineEdit::textChanged, sheet, &GTDCaptureSheet::refresh);
    waitingRow->addWidget(sheet->m_waitingFor, 1);
    sheet->m_delegateMenu = new QToolButton(sheet->m_formWidget);
    sheet->m_delegateMenu->setObjectName(QStringLiteral("delegateMenu"));
    sheet->m_delegateMenu->setAccessibleName(L::Common::waitingFor());
    sheet->m_delegateMenu->setAutoRaise(true);
    sheet->m_delegateMenu->setPopupMode(QToolButton::InstantPopup);
    sheet->m_delegateMenu->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("person.crop.circle"), NamedColor::secondary(), 16)));
    sheet->m_delegateMenu->setMenu(new QMenu(sheet->m_delegateMenu));
    waitingRow->addWidget(sheet->m_delegateMenu);
    waiting->addLayout(waitingRow);
}

void GTDCaptureSections::addLocation(GTDCaptureSheet *sheet, QVBoxLayout *form, const Theme &theme)
{
    auto *location = addSection(form, sheet->m_formWidget, L::Common::location(), 12);
    auto *areaRow = new QHBoxLayout;
    auto *areaLabel = new QLabel(L::Common::area(), sheet->m_formWidget);
    areaLabel->setFixedWidth(60);
    areaRow->addWidget(areaLabel);
    sheet->m_areaMenu = new QComboBox(sheet->m_formWidget);
    sheet->m_areaMenu->setObjectName(QStringLiteral("areaMenu"));
    sheet->m_areaMenu->setAccessibleName(L::Common::area());
    QObject::connect(sheet->m_areaMenu, &QComboBox::activated, sheet, [sheet](int index) {
        sheet->m_data.areaId = sheet->m_areaMenu->itemData(index).toString();
        sheet->onAreaChanged();
    });
    areaRow->addWidget(sheet->m_areaMenu, 1);
    location->addLayout(areaRow);
    auto *projectRow = new QHBoxLayout;
    auto *projectLabel = new QLabel(L::Common::project(), sheet->m_formWidget);
    projectLabel->setFixedWidth(60);
    projectRow->addWidget(projectLabel);
    sheet->m_projectMenu = new QComboBox(sheet->m_formWidget);
    sheet->m_projectMenu->setObjectName(QStringLiteral("projectMenu"));
    sheet->m_projectMenu->setAccessibleName(L::Common::project());
    QObject::connect(sheet->m_projectMenu, &QComboBox::activated, sheet,
                     [sheet](int index) { sheet->m_data.projectId = sheet->m_projectMenu->itemData(index).toString(); });
    projectRow->addWidget(sheet->m_projectMenu, 1);
    sheet->m_newProjectButton = new QToolButton(sheet->m_formWidget);
    sheet->m_newProjectButton->setObjectName(QStringLiteral("newProjectButton"));
    sheet->m_newProjectButton->setToolTip(L::Capture::newProjectTooltip());
    sheet->m_newProjectButton->setAccessibleName(sheet->m_newProjectButton->toolTip());
    sheet->m_newProjectButton->setAutoRaise(true);
    sheet->m_newProjectButton->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("plus.circle"), theme.accent(), 16)));
    QObject::connect(sheet->m_newProjectButton, &QToolButton::clicked, sheet, [sheet] {
        sheet->m_creatingProject = true;
        sheet->refresh();
        sheet->m_newProjectTitle->setFocus();
    });
    projectRow->addWidget(sheet->m_newProjectButton);
    projectRow->addWidget(buildNewProjectRow(sheet), 1);
    location->addLayout(projectRow);
}

QWidget *GTDCaptureSections::buildNewProjectRow(GTDCaptureSheet *sheet)
{
    sheet->m_newProjectRow = new QWidget(sheet->m_formWidget);
    auto *naming = new QHBoxLayout(sheet->m_newProjectRow);
    naming->setContentsMargins(0, 0, 0, 0);
    sheet->m_newProjectTitle = new QLineEdit(sheet->m_newProjectRow);
    sheet->m_newProjectTitle->setObjectName(QStringLiteral("newProjectTitle"));
    sheet->m_newProjectTitle->setAccessibleName(L::Placeholder::newProjectName());
    sheet->m_newProjectTitle->setPlaceholderText(L::Placeholder::newProjectName());
    QObject::connect(sheet->m_newProjectTitle, &QLineEdit::textChanged, sheet, &GTDCaptureSheet::refresh);
    naming->addWidget(sheet->m_newProjectTitle, 1);
    sheet->m_newProjectCreate = new QPushButton(L::Common::create(), sheet->m_newProjectRow);
    sheet->m_newProjectCreate->setObjectName(QStringLiteral("newProjectCreate"));
    sheet->m_newProjectCreate->setAutoDefault(false);
    QObject::connect(sheet->m_newProjectCreate, &QPushButton::clicked, sheet, &GTDCaptureSheet::createProject);
    naming->addWidget(sheet->m_newProjectCreate);
    auto *cancelNaming = new QPushButton(L::Common::cancel(), sheet->m_newProjectRow);
    cancelNaming->setObjectName(QStringLiteral("newProjectCancel"));
    cancelNaming->setAutoDefault(false);
    QObject::connect(cancelNaming, &QPushButton::clicked, sheet, [sheet] {
        sheet->m_creatingProject = false;
        sheet->m_newProjectTitle->clear();
        sheet->refresh();
    });
    naming->addWidget(cancelNaming);
    return sheet->m_newProjectRow;
}

void GTDCaptureSections::addTags(GTDCaptureSheet *sheet, QVBoxLayout *form)
{
    auto *tags = addSection(form, sheet->m_formWidget, L::Capture::tagsCommaSeparated(), 6);
    sheet->m_tags = new QLineEdit(sheet->m_data.tags.join(QStringLiteral(", ")), sheet->m_formWidget);
    sheet->m_tags->setObjectName(QStringLiteral("captureTags"));
    sheet->m_tags->setAccessibleName(L::Capture::tagsCommaSeparated());
    sheet->m_tags->setPlaceholderText(L::Placeholder::tagsExample());
    tags->addWidget(sheet->m_tags);
}

void GTDCaptureSections::addFocus(GTDCaptureSheet *sheet, QVBoxLayout *form, const Theme &theme, bool project)
{
    auto *focus = addSection(form, sheet->m_formWidget, QString(), 12);
    sheet->m_focus = new QCheckBox(L::Common::focus(), sheet->m_formWidget);
    sheet->m_focus->setObjectName(QStringLiteral("focusCheck"));
    sheet->m_focus->setChecked(sheet->m_data.isFocus);
    sheet->m_focus->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("star.fill"), theme.statusFocus(), 14)));
    focus->addWidget(sheet->m_focus);
    if (project) {
        sheet->m_evergreen = new QCheckBox(L::Capture::evergreenProject() + QStringLiteral("\n")
                                               + L::Capture::ongoingNeverCompletes(),
                                           sheet->m_formWidget);
        sheet->m_evergreen->setObjectName(QStringLiteral("evergreenCheck"));
        sheet->m_evergreen->setAccessibleName(L::Capture::evergreenProject());
        sheet->m_evergreen->setChecked(sheet->m_data.isEvergreen);
        sheet->m_evergreen->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("infinity"), theme.statusSuccess(), 14)));
        focus->addWidget(sheet->m_evergreen);
    }
}
