#include "capture/GTDCaptureSheet.h"

#include "base/L.h"
#include "capture/CaptureChoices.h"
#include "capture/CaptureStyle.h"
#include "capture/CaptureText.h"
#include "capture/GTDStateChip.h"
#include "data/CachedHalvornClient.h"
#include "data/GTDOps.h"
#include "data/HalvornClient.h"
#include "kit/GTDStateStyle.h"
#include "kit/NamedColor.h"
#include "kit/SheetHeader.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/UserText.h"
#include "platform/Dispatch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFrame *fullCaptureDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setStyleSheet(QStringLiteral("color: %1;").arg(CaptureStyle::rgba(NamedColor::secondary(), 0.15)));
    return line;
}

QVBoxLayout *fullCaptureSection(QVBoxLayout *form, QWidget *owner, const QString &label, int spacing,
                                QWidget **sectionOut = nullptr)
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

std::optional<QString> fullCaptureText(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

GTDCaptureSheet::GTDCaptureSheet(Options options, QWidget *parent) : Sheet(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("GTDCaptureSheet"));
    setWindowModality(Qt::WindowModal);
    setFixedSize(sizeFor(m_options.mode));

    // The form starts from the item shown and the presets.
    if (const auto &initial = m_options.initialData) {
        m_data.title = initial->title;
        m_data.state = initial->state;
        m_data.outcome = initial->outcome;
        m_data.areaId = initial->areaId;
        m_data.projectId = initial->projectId;
        m_data.waitingFor = initial->waitingFor;
        m_data.scheduledDate = initial->scheduledDate;
        m_data.deadlineDate = initial->deadlineDate;
        m_data.tags = initial->tags;
        m_data.isFocus = initial->isFocus;
        // Kept, so saving an edited project writes its flag only when the
        // user changed it.
        m_data.isEvergreen = initial->isEvergreen;
        m_initialEvergreen = initial->isEvergreen;
        m_data.taskId = initial->taskId;
        m_data.file = initial->file;
        m_data.line = initial->line;
    }
    if (m_options.presetAreaId)
        m_data.areaId = *m_options.presetAreaId;
    if (m_options.presetProjectId)
        m_data.projectId = *m_options.presetProjectId;
    if (!m_options.initialData && m_options.itemType == CaptureItemType::project)
        m_data.state = QStringLiteral("PROJECT");

    const Theme &theme = ThemeAwareView::themeFor(parent ? parent : this);
    const bool project = m_options.itemType == CaptureItemType::project;
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    const bool editing = isEditing();
    auto *header = new SheetHeader(
        CaptureStyle::symbol(editing ? QStringLiteral("pencil.circle.fill") : QStringLiteral("plus.circle.fill"),
                             editing ? theme.accent() : theme.gtdNext(), 18, this),
        editing ? (project ? L::Capture::editProject() : L::Capture::editTask())
                : (project ? L::Areas::newProject() : L::Capture::title()),
        this);
    QLabel *heading = header->titleLabel();
    heading->setObjectName(QStringLiteral("captureHeading"));
    setWindowTitle(heading->text());
    header->addCancel(this, [this] { return m_busy; });
    stack->addWidget(header);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_formWidget = new QWidget(scroll);
    auto *form = new QVBoxLayout(m_formWidget);
    form->setContentsMargins(20, 20, 20, 20);
    form->setSpacing(20);
    buildSections(form);
    form->addStretch(1);
    scroll->setWidget(m_formWidget);
    stack->addWidget(scroll, 1);
    stack->addWidget(fullCaptureDivider(this));

    auto *footer = new QVBoxLayout;
    footer->setContentsMargins(14, 10, 14, 10);
    footer->setSpacing(12);
    m_capturedList = new QWidget(this);
    m_capturedList->setObjectName(QStringLiteral("capturedTasks"));
    m_capturedList->setAttribute(Qt::WA_StyledBackground);
    m_capturedList->setStyleSheet(QStringLiteral("#capturedTasks { background: %1; border-radius: 8px; }")
                                      .arg(CaptureStyle::rgba(NamedColor::secondary(), 0.075)));
    auto *list = new QVBoxLayout(m_capturedList);
    list->setContentsMargins(12, 12, 12, 12);
    list->setSpacing(8);
    auto *listHeader = new QHBoxLayout;
    listHeader->addWidget(CaptureStyle::symbol(QStringLiteral("folder.fill"), theme.gtdProject(), 12, m_capturedList));
    m_capturedHeader = new QLabel(m_capturedList);
    m_capturedHeader->setObjectName(QStringLiteral("capturedProject"));
    QFont semibold = TextStyle::caption();
    semibold.setWeight(QFont::DemiBold);
    m_capturedHeader->setFont(semibold);
    listHeader->addWidget(m_capturedHeader);
    listHeader->addStretch(1);
    m_capturedCount = CaptureStyle::caption(QString(), m_capturedList);
    m_capturedCount->setObjectName(QStringLiteral("capturedCount"));
    m_capturedCount->setFont(TextStyle::caption2());
    listHeader->addWidget(m_capturedCount);
    list->addLayout(listHeader);
    m_capturedRows = new QVBoxLayout;
    m_capturedRows->setSpacing(4);
    list->addLayout(m_capturedRows);
    footer->addWidget(m_capturedList);

    auto *buttons = new QHBoxLayout;
    m_validation = new QLabel(this);
    m_validation->setObjectName(QStringLiteral("validationMessage"));
    m_validation->setFont(TextStyle::caption());
    m_validation->setStyleSheet(QStringLiteral("color: %1;").arg(theme.statusDueSoon().name()));
    buttons->addWidget(m_validation);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("captureError"));
    m_error->setWordWrap(true);
    m_error->setFont(TextStyle::caption());
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(NamedColor::red().name()));
    m_error->hide();
    buttons->addWidget(m_error, 1);
    buttons->addStretch(0);
    m_addMore = new QPushButton(this);
    m_addMore->setObjectName(QStringLiteral("secondaryButton"));
    m_primary = new QPushButton(this);
    m_primary->setObjectName(QStringLiteral("primaryButton"));
    m_primary->setDefault(false);
    m_primary->setAutoDefault(false);
    m_addMore->setAutoDefault(false);
    connect(m_addMore, &QPushButton::clicked, this, [this] {
        if (m_multiTask)
            captureAndContinue();
        else
            startMultiTaskCapture();
    });
    connect(m_primary, &QPushButton::clicked, this, [this] {
        if (m_multiTask)
            finishMultiTaskCapture();
        else
            save();
    });
    buttons->addWidget(m_addMore);
    buttons->addWidget(m_primary);
    footer->addLayout(buttons);
    stack->addLayout(footer);
    refresh();
}

QSize GTDCaptureSheet::sizeFor(CaptureMode mode)
{
    switch (mode) {
    case CaptureMode::quickAdd: return {420, 320};
    case CaptureMode::standard: return {520, 560};
    case CaptureMode::full:
    case CaptureMode::edit: return {580, 680};
    }
    return {520, 560};
}

bool GTDCaptureSheet::isEditing() const
{
    return m_options.initialData && m_options.initialData->taskId.has_value();
}

void GTDCaptureSheet::buildSections(QVBoxLayout *form)
{
    const Theme &theme = ThemeAwareView::themeFor(parentWidget() ? parentWidget() : this);
    const bool project = m_options.itemType == CaptureItemType::project;
    const CaptureMode mode = m_options.mode;
    const bool withTagsAndFocus = mode == CaptureMode::full || mode == CaptureMode::edit;

    auto *title = fullCaptureSection(form, m_formWidget,
                                     L::literal(project ? QStringLiteral("Project name") : QStringLiteral("What needs to be done?")), 6);
    m_title = new QLineEdit(m_data.title, m_formWidget);
    m_title->setObjectName(QStringLiteral("captureTitle"));
    m_title->setAccessibleName(L::Common::title());
    m_title->setPlaceholderText(project ? L::Placeholder::projectTitle() : L::Placeholder::taskTitle());
    m_title->setFont(TextStyle::title3());
    m_title->setFrame(false);
    connect(m_title, &QLineEdit::textChanged, this, &GTDCaptureSheet::refresh);
    title->addWidget(m_title);

    if (mode != CaptureMode::quickAdd) {
        auto *outcome = fullCaptureSection(form, m_formWidget, L::Capture::outcomeLabel(), 6);
        m_outcome = new QLineEdit(m_data.outcome, m_formWidget);
        m_outcome->setObjectName(QStringLiteral("captureOutcome"));
        m_outcome->setAccessibleName(L::Capture::outcomeLabel());
        m_outcome->setPlaceholderText(L::Placeholder::whatDoesDoneLookLike());
        m_outcome->setFrame(false);
        connect(m_outcome, &QLineEdit::textChanged, this, &GTDCaptureSheet::refresh);
        outcome->addWidget(m_outcome);
    }
    if (project) {
        auto *description = fullCaptureSection(form, m_formWidget, L::Common::description(), 6);
        m_description = new QPlainTextEdit(m_formWidget);
        m_description->setObjectName(QStringLiteral("captureDescription"));
        m_description->setAccessibleName(L::Common::description());
        m_description->setPlaceholderText(L::Placeholder::briefDescription());
        m_description->setTabChangesFocus(true);
        m_description->setFixedHeight(QFontMetrics(font()).lineSpacing() * 4 + 12);
        description->addWidget(m_description);
    }

    form->addWidget(fullCaptureDivider(m_formWidget));
    auto *state = fullCaptureSection(form, m_formWidget, L::Common::state(), 8);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    const QStringList states = project ? QStringList{QStringLiteral("PROJECT")}
                                       : QStringList{QStringLiteral("NEXT"), QStringLiteral("TODO"),
                                                     QStringLiteral("WAITING"), QStringLiteral("SOMEDAY")};
    for (const QString &keyword : states) {
        auto *chip = new GTDStateChip(keyword, theme, m_formWidget);
        connect(chip, &GTDStateChip::clicked, this, [this, keyword] {
            m_data.state = keyword;
            refresh();
        });
        m_chips.append(chip);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    state->addLayout(chips);

    auto *waiting = fullCaptureSection(form, m_formWidget, L::Common::waitingFor(), 6, &m_waitingSection);
    auto *waitingRow = new QHBoxLayout;
    m_waitingFor = new QLineEdit(m_data.waitingFor, m_formWidget);
    m_waitingFor->setObjectName(QStringLiteral("waitingFor"));
    m_waitingFor->setAccessibleName(L::Common::waitingFor());
    m_waitingFor->setPlaceholderText(L::Placeholder::whoOrWhatWaiting());
    connect(m_waitingFor, &QLineEdit::textChanged, this, &GTDCaptureSheet::refresh);
    waitingRow->addWidget(m_waitingFor, 1);
    m_delegateMenu = new QToolButton(m_formWidget);
    m_delegateMenu->setObjectName(QStringLiteral("delegateMenu"));
    m_delegateMenu->setAccessibleName(L::Common::waitingFor());
    m_delegateMenu->setAutoRaise(true);
    m_delegateMenu->setPopupMode(QToolButton::InstantPopup);
    m_delegateMenu->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("person.crop.circle"), NamedColor::secondary(), 16)));
    m_delegateMenu->setMenu(new QMenu(m_delegateMenu));
    waitingRow->addWidget(m_delegateMenu);
    waiting->addLayout(waitingRow);

    if (mode != CaptureMode::quickAdd && !project) {
        form->addWidget(fullCaptureDivider(m_formWidget));
        auto *location = fullCaptureSection(form, m_formWidget, L::Common::location(), 12);
        auto *areaRow = new QHBoxLayout;
        auto *areaLabel = new QLabel(L::Common::area(), m_formWidget);
        areaLabel->setFixedWidth(60);
        areaRow->addWidget(areaLabel);
        m_areaMenu = new QComboBox(m_formWidget);
        m_areaMenu->setObjectName(QStringLiteral("areaMenu"));
        m_areaMenu->setAccessibleName(L::Common::area());
        connect(m_areaMenu, &QComboBox::activated, this, [this](int index) {
            m_data.areaId = m_areaMenu->itemData(index).toString();
            onAreaChanged();
        });
        areaRow->addWidget(m_areaMenu, 1);
        location->addLayout(areaRow);
        auto *projectRow = new QHBoxLayout;
        auto *projectLabel = new QLabel(L::Common::project(), m_formWidget);
        projectLabel->setFixedWidth(60);
        projectRow->addWidget(projectLabel);
        m_projectMenu = new QComboBox(m_formWidget);
        m_projectMenu->setObjectName(QStringLiteral("projectMenu"));
        m_projectMenu->setAccessibleName(L::Common::project());
        connect(m_projectMenu, &QComboBox::activated, this,
                [this](int index) { m_data.projectId = m_projectMenu->itemData(index).toString(); });
        projectRow->addWidget(m_projectMenu, 1);
        m_newProjectButton = new QToolButton(m_formWidget);
        m_newProjectButton->setObjectName(QStringLiteral("newProjectButton"));
        m_newProjectButton->setToolTip(L::literal(QStringLiteral("Create new project")));
        m_newProjectButton->setAccessibleName(m_newProjectButton->toolTip());
        m_newProjectButton->setAutoRaise(true);
        m_newProjectButton->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("plus.circle"), theme.accent(), 16)));
        connect(m_newProjectButton, &QToolButton::clicked, this, [this] {
            m_creatingProject = true;
            refresh();
            m_newProjectTitle->setFocus();
        });
        projectRow->addWidget(m_newProjectButton);
        m_newProjectRow = new QWidget(m_formWidget);
        auto *naming = new QHBoxLayout(m_newProjectRow);
        naming->setContentsMargins(0, 0, 0, 0);
        m_newProjectTitle = new QLineEdit(m_newProjectRow);
        m_newProjectTitle->setObjectName(QStringLiteral("newProjectTitle"));
        m_newProjectTitle->setAccessibleName(L::Placeholder::newProjectName());
        m_newProjectTitle->setPlaceholderText(L::Placeholder::newProjectName());
        connect(m_newProjectTitle, &QLineEdit::textChanged, this, &GTDCaptureSheet::refresh);
        naming->addWidget(m_newProjectTitle, 1);
        m_newProjectCreate = new QPushButton(L::Common::create(), m_newProjectRow);
        m_newProjectCreate->setObjectName(QStringLiteral("newProjectCreate"));
        m_newProjectCreate->setAutoDefault(false);
        connect(m_newProjectCreate, &QPushButton::clicked, this, &GTDCaptureSheet::createProject);
        naming->addWidget(m_newProjectCreate);
        auto *cancelNaming = new QPushButton(L::Common::cancel(), m_newProjectRow);
        cancelNaming->setObjectName(QStringLiteral("newProjectCancel"));
        cancelNaming->setAutoDefault(false);
        connect(cancelNaming, &QPushButton::clicked, this, [this] {
            m_creatingProject = false;
            m_newProjectTitle->clear();
            refresh();
        });
        naming->addWidget(cancelNaming);
        projectRow->addWidget(m_newProjectRow, 1);
        location->addLayout(projectRow);
    }
    if (withTagsAndFocus) {
        form->addWidget(fullCaptureDivider(m_formWidget));
        auto *tags = fullCaptureSection(form, m_formWidget, L::Capture::tagsCommaSeparated(), 6);
        m_tags = new QLineEdit(m_data.tags.join(QStringLiteral(", ")), m_formWidget);
        m_tags->setObjectName(QStringLiteral("captureTags"));
        m_tags->setAccessibleName(L::Capture::tagsCommaSeparated());
        m_tags->setPlaceholderText(L::Placeholder::tagsExample());
        tags->addWidget(m_tags);
    }
    if (withTagsAndFocus || project) {
        form->addWidget(fullCaptureDivider(m_formWidget));
        auto *focus = fullCaptureSection(form, m_formWidget, QString(), 12);
        m_focus = new QCheckBox(L::Common::focus(), m_formWidget);
        m_focus->setObjectName(QStringLiteral("focusCheck"));
        m_focus->setChecked(m_data.isFocus);
        m_focus->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("star.fill"), theme.statusFocus(), 14)));
        focus->addWidget(m_focus);
        if (project) {
            m_evergreen = new QCheckBox(L::Capture::evergreenProject() + QStringLiteral("\n")
                                            + L::Capture::ongoingNeverCompletes(),
                                        m_formWidget);
            m_evergreen->setObjectName(QStringLiteral("evergreenCheck"));
            m_evergreen->setAccessibleName(L::Capture::evergreenProject());
            m_evergreen->setChecked(m_data.isEvergreen);
            m_evergreen->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("infinity"), theme.statusSuccess(), 14)));
            focus->addWidget(m_evergreen);
        }
    }
}

void GTDCaptureSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    loadReferenceData();
    m_title->setFocus();
}

void GTDCaptureSheet::loadReferenceData(std::function<void()> then)
{
    runInBackground([guard = QPointer<GTDCaptureSheet>(this), then] {
        const auto areaRows = CachedHalvornClient::configAreas(false);
        const auto delegates = CaptureChoices::delegatesFromConfig(HalvornClient::query(QStringLiteral("config"), QStringLiteral("get")));
        const auto projects = CaptureChoices::projectsFrom(HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("projects")), true);
        runOnMain(guard, [guard, areaRows, delegates, projects, then] {
            if (!guard)
                return;
            GTDCaptureSheet *self = guard.data();
            if (areaRows) {
                QList<GTDAreaRef> areas;
                for (const QJsonValue &row : *areaRows)
                    areas.append(GTDAreaRef::fromJson(row.toObject()));
                self->m_areas = GTDAreaRef::sorted(areas);
            }
            if (delegates)
                self->m_delegates = *delegates;
            if (projects)
                self->m_projects = *projects;
            self->rebuildAreaMenu();
            // The preset or copied area narrows the projects as it is applied.
            self->onAreaChanged();
            QMenu *menu = self->m_delegateMenu->menu();
            menu->clear();
            for (const QString &name : self->m_delegates) {
                QAction *action = menu->addAction(UserText::forControl(name));
                QObject::connect(action, &QAction::triggered, self, [self, name] { self->m_waitingFor->setText(name); });
            }
            if (then)
                then();
            self->refresh();
            Q_EMIT self->referenceDataLoaded();
        });
    });
}

void GTDCaptureSheet::rebuildAreaMenu()
{
    if (!m_areaMenu)
        return;
    m_areaMenu->clear();
    m_areaMenu->addItem(L::Nav::inbox(), QString());
    for (const GTDAreaRef &area : m_areas)
        m_areaMenu->addItem(area.label(), area.id);
    int index = m_areaMenu->findData(m_data.areaId);
    if (index < 0) {
        m_areaMenu->addItem(m_data.areaId, m_data.areaId);
        index = m_areaMenu->count() - 1;
    }
    m_areaMenu->setCurrentIndex(index);
}

void GTDCaptureSheet::rebuildProjectMenu()
{
    if (!m_projectMenu)
        return;
    m_projectMenu->clear();
    m_projectMenu->addItem(L::Common::none(), QString());
    for (const GTDProjectRef &project : m_projects) {
        if (m_data.areaId.isEmpty() || project.areaId == m_data.areaId)
            m_projectMenu->addItem(project.title, project.id);
    }
    m_projectMenu->setCurrentIndex(std::max(0, m_projectMenu->findData(m_data.projectId)));
}

void GTDCaptureSheet::onAreaChanged()
{
    bool kept = false;
    for (const GTDProjectRef &project : m_projects) {
        if (project.id == m_data.projectId && (m_data.areaId.isEmpty() || project.areaId == m_data.areaId))
            kept = true;
    }
    if (!kept)
        m_data.projectId.clear();
    rebuildProjectMenu();
    refresh();
}

void GTDCaptureSheet::readFields()
{
    m_data.title = m_title->text();
    if (m_outcome)
        m_data.outcome = m_outcome->text();
    if (m_description)
        m_data.description = m_description->toPlainText();
    m_data.waitingFor = m_waitingFor->text();
    if (m_tags) {
        QStringList tags;
        for (const QString &part : m_tags->text().split(QLatin1Char(','))) {
            const QString tag = CaptureText::trimmedBlanks(part);
            if (!tag.isEmpty())
                tags.append(tag);
        }
        m_data.tags = tags;
    }
    if (m_focus)
        m_data.isFocus = m_focus->isChecked();
    if (m_evergreen)
        m_data.isEvergreen = m_evergreen->isChecked();
}

void GTDCaptureSheet::refresh()
{
    readFields();
    for (GTDStateChip *chip : m_chips)
        chip->setSelected(chip->state() == m_data.state);
    m_waitingSection->setVisible(m_data.state == QLatin1String("WAITING"));
    m_delegateMenu->setVisible(!m_delegates.isEmpty());
    if (m_projectMenu) {
        m_projectMenu->setVisible(!m_creatingProject);
        m_newProjectButton->setVisible(!m_creatingProject);
        m_newProjectRow->setVisible(m_creatingProject);
        m_newProjectCreate->setEnabled(!m_newProjectTitle->text().isEmpty());
    }
    const auto message = m_data.validationMessage();
    m_validation->setText(message ? QStringLiteral("\u26A0 ") + *message : QString());
    m_validation->setVisible(message.has_value() && m_error->isHidden());

    const bool valid = m_data.isValid() && !m_busy;
    const bool project = m_options.itemType == CaptureItemType::project;
    if (isEditing()) {
        m_addMore->hide();
        m_primary->setText(L::Common::save());
        m_primary->setEnabled(valid);
    } else if (project) {
        m_addMore->hide();
        m_primary->setText(L::Capture::capture());
        m_primary->setEnabled(valid);
    } else if (!m_multiTask) {
        m_addMore->show();
        // A button reads "&" as a shortcut marker; the text means the sign.
        m_addMore->setText(L::Capture::captureAndAddMore().replace(QLatin1Char('&'), QStringLiteral("&&")));
        m_addMore->setToolTip(L::literal(QStringLiteral("Creates a project and adds multiple tasks to it")));
        m_addMore->setEnabled(valid && !m_data.outcome.isEmpty());
        m_primary->setText(L::Capture::capture());
        m_primary->setEnabled(valid);
    } else {
        m_addMore->show();
        m_addMore->setText(L::Capture::addAnother());
        m_addMore->setToolTip(QString());
        m_addMore->setEnabled(valid);
        m_primary->setText(L::Common::done());
        m_primary->setEnabled(!m_busy);
    }
    // Ctrl+Return runs the button the situation names.
    const QKeySequence submit(Qt::CTRL | Qt::Key_Return);
    m_addMore->setShortcut(m_multiTask ? submit : QKeySequence());
    m_primary->setShortcut(m_multiTask ? QKeySequence() : submit);

    m_capturedList->setVisible(m_multiTask && !m_captured.isEmpty());
    m_capturedHeader->setText(m_autoProjectName.value_or(QStringLiteral("Project")));
    const qsizetype count = m_captured.size();
    m_capturedCount->setText(L::literal(QStringLiteral("%1 task%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"))));
    while (m_capturedRows->count() < count) {
        const auto &entry = m_captured.at(m_capturedRows->count());
        const Theme &theme = ThemeAwareView::themeFor(this);
        auto *row = new QWidget(m_capturedList);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(16, 0, 0, 0);
        layout->setSpacing(8);
        const GTDStateStyle style = GTDStateStyle::forState(entry.second);
        layout->addWidget(CaptureStyle::symbol(style.icon, style.color(theme), 11, row));
        layout->addWidget(CaptureStyle::caption(entry.first, row), 1);
        m_capturedRows->addWidget(row);
    }
}

void GTDCaptureSheet::showError(const QString &text)
{
    m_error->setText(text);
    m_error->show();
    refresh();
}

void GTDCaptureSheet::runWrite(std::function<bool()> work, std::function<void(bool)> done)
{
    m_busy = true;
    m_formWidget->setEnabled(false);
    m_error->hide();
    refresh();
    runInBackground([guard = QPointer<GTDCaptureSheet>(this), work = std::move(work), done = std::move(done)] {
        const bool ok = work();
        runOnMain(guard, [guard, ok, done] {
            if (!guard)
                return;
            guard->m_busy = false;
            guard->m_formWidget->setEnabled(true);
            guard->refresh();
            done(ok);
            Q_EMIT guard->operationFinished(ok);
        });
    });
}

void GTDCaptureSheet::finish()
{
    if (m_options.onSave)
        m_options.onSave();
    accept();
}

void GTDCaptureSheet::save()
{
    readFields();
    if (!m_data.isValid() || m_busy)
        return;
    const GTDItemData data = m_data;
    const bool project = m_options.itemType == CaptureItemType::project;
    const bool withTagsAndFocus = m_options.mode == CaptureMode::full || m_options.mode == CaptureMode::edit;
    const QString title = CaptureText::foldedTitle(data.title);
    if (isEditing()) {
        const QString id = *data.taskId;
        const bool evergreenChanged = data.isEvergreen != m_initialEvergreen;
        runWrite(
            [data, id, title, project, evergreenChanged] {
                GTDOps::TaskUpdate update;
                update.title = title;
                update.state = data.state;
                bool ok = GTDOps::shared().updateTask(id, update);
                if (!data.areaId.isEmpty())
                    ok = GTDOps::shared().moveTaskToArea(id, data.areaId) && ok;
                if (project && evergreenChanged)
                    ok = GTDOps::shared().setTaskProperty(id, QStringLiteral("EVERGREEN"),
                                                          data.isEvergreen ? QStringLiteral("t") : QString())
                        && ok;
                return ok;
            },
            [this](bool ok) { ok ? finish() : showError(L::Capture::taskNotCreated()); });
        return;
    }
    if (project) {
        runWrite(
            [data, title] {
                const auto id = GTDOps::shared().createProject(title, data.areaId, fullCaptureText(data.outcome),
                                                               fullCaptureText(data.description));
                if (!id)
                    return false;
                if (data.isEvergreen)
                    GTDOps::shared().setTaskProperty(*id, QStringLiteral("EVERGREEN"), QStringLiteral("t"));
                if (data.isFocus)
                    GTDOps::shared().setTaskProperty(*id, QStringLiteral("FOCUS"), QStringLiteral("t"));
                return true;
            },
            [this](bool ok) { ok ? finish() : showError(L::Capture::projectNotCreated()); });
        return;
    }
    runWrite(
        [data, title, withTagsAndFocus] {
            const bool waiting = data.state == QLatin1String("WAITING");
            const auto id = GTDOps::shared().createTask(
                title, data.state, fullCaptureText(data.areaId), fullCaptureText(data.projectId),
                fullCaptureText(data.outcome), std::nullopt, std::nullopt,
                withTagsAndFocus && !data.tags.isEmpty() ? std::optional<QStringList>(data.tags) : std::nullopt,
                waiting ? fullCaptureText(data.waitingFor) : std::nullopt);
            if (!id)
                return false;
            if (withTagsAndFocus && data.isFocus)
                GTDOps::shared().setTaskFocus(*id, true);
            return true;
        },
        [this](bool ok) { ok ? finish() : showError(L::Capture::taskNotCreated()); });
}

void GTDCaptureSheet::startMultiTaskCapture()
{
    readFields();
    if (!m_data.isValid() || m_data.outcome.isEmpty() || m_busy)
        return;
    const GTDItemData data = m_data;
    auto projectId = std::make_shared<std::optional<QString>>();
    auto taskCreated = std::make_shared<bool>(false);
    runWrite(
        [data, projectId, taskCreated] {
            // Without an area the project goes where halvornd keeps
            // projects without one, and its tasks stay without an area.
            *projectId = GTDOps::shared().createProject(CaptureText::foldedTitle(data.outcome), data.areaId);
            if (!*projectId)
                return false;
            *taskCreated = GTDOps::shared()
                               .createTask(CaptureText::foldedTitle(data.title), data.state,
                                           fullCaptureText(data.areaId), **projectId)
                               .has_value();
            return *taskCreated;
        },
        [this, data, projectId, taskCreated](bool) {
            if (!*projectId) {
                showError(L::Capture::projectNotCreated());
                return;
            }
            m_autoProjectId = *projectId;
            m_autoProjectName = data.outcome;
            m_multiTask = true;
            m_outcome->clear();
            if (*taskCreated) {
                m_captured.append({data.title, data.state});
                m_title->clear();
            } else {
                showError(L::Capture::taskNotCreated());
            }
            refresh();
            m_title->setFocus();
        });
}

void GTDCaptureSheet::captureAndContinue()
{
    readFields();
    if (!m_data.isValid() || !m_autoProjectId || m_busy)
        return;
    const GTDItemData data = m_data;
    const QString projectId = *m_autoProjectId;
    runWrite(
        [data, projectId] {
            return GTDOps::shared()
                .createTask(CaptureText::foldedTitle(data.title), data.state, fullCaptureText(data.areaId), projectId)
                .has_value();
        },
        [this, data](bool ok) {
            if (!ok) {
                showError(L::Capture::taskNotCreated());
                return;
            }
            m_captured.append({data.title, data.state});
            m_title->clear();
            refresh();
            m_title->setFocus();
        });
}

void GTDCaptureSheet::finishMultiTaskCapture()
{
    readFields();
    if (m_busy)
        return;
    if (!m_data.isValid() || !m_autoProjectId) {
        finish();
        return;
    }
    const GTDItemData data = m_data;
    const QString projectId = *m_autoProjectId;
    runWrite(
        [data, projectId] {
            return GTDOps::shared()
                .createTask(CaptureText::foldedTitle(data.title), data.state, fullCaptureText(data.areaId), projectId)
                .has_value();
        },
        [this](bool ok) { ok ? finish() : showError(L::Capture::taskNotCreated()); });
}

void GTDCaptureSheet::createProject()
{
    const QString title = m_newProjectTitle->text();
    if (title.isEmpty() || m_busy)
        return;
    const QString area = m_data.areaId;
    auto newId = std::make_shared<std::optional<QString>>();
    runWrite(
        [title, area, newId] {
            *newId = GTDOps::shared().createProject(CaptureText::foldedTitle(title), area);
            return newId->has_value();
        },
        [this, newId](bool ok) {
            if (!ok) {
                showError(L::Capture::projectNotCreated());
                return;
            }
            m_newProjectTitle->clear();
            m_creatingProject = false;
            const QString id = **newId;
            loadReferenceData([this, id] {
                m_data.projectId = id;
                rebuildProjectMenu();
            });
        });
}

void GTDCaptureSheet::reject()
{
    if (m_busy)
        return;
    QDialog::reject();
}

#include "moc_GTDCaptureSheet.cpp"
