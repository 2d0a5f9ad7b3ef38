#include "delegates/DelegateDetailExpandedView.h"

#include "base/L.h"
#include "data/InfoLog.h"
#include "clarify/UniversalTaskEditSheet.h"
#include "data/GTDOps.h"
#include "data/HalvornClient.h"
#include "data/HalvornRequest.h"
#include "data/ReplyShapes.h"
#include "delegates/DelegateCapacityIndicator.h"
#include "delegates/DelegateEditSheet.h"
#include "delegates/DelegateProjectRowInteractive.h"
#include "delegates/DelegateRules.h"
#include "delegates/DelegateStatTile.h"
#include "delegates/DelegateSymbols.h"
#include "home/HomeStyle.h"
#include "kit/Contrast.h"
#include "kit/FontScaleManager.h"
#include "kit/NamedColor.h"
#include "kit/SchedulerPresenter.h"
#include "kit/TextStyle.h"
#include "kit/ThemeManager.h"
#include "platform/Dispatch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

DelegateDetailExpandedView::TasksOpener &tasksOpenerSlot()
{
    static DelegateDetailExpandedView::TasksOpener opener;
    return opener;
}

const QColor indigo(88, 86, 214);
const QColor gray(128, 128, 128);

QPixmap delegateAvatarPixmap(const QString &initials, qreal ratio)
{
    QPixmap pixmap(QSize(80, 80) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 80, 80);
    gradient.setColorAt(0, HomeStyle::withAlpha(NamedColor::blue(), 0.3));
    gradient.setColorAt(1, HomeStyle::withAlpha(NamedColor::blue(), 0.1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(QRectF(0, 0, 80, 80));
    painter.setPen(NamedColor::blue());
    painter.setFont(HomeStyle::font(32, QFont::DemiBold, false));
    painter.drawText(QRectF(0, 0, 80, 80), Qt::AlignCenter, initials);
    return pixmap;
}

// A rounded card tinted with the section's colour.
QFrame *delegateSectionCard(const QString &name, const QColor &color, double opacity, QWidget *parent)
{
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    const QColor tint = HomeStyle::withAlpha(color, opacity);
    card->setStyleSheet(QStringLiteral("#%1 { background: rgba(%2,%3,%4,%5); border-radius: 12px; }")
                            .arg(name)
                            .arg(tint.red())
                            .arg(tint.green())
                            .arg(tint.blue())
                            .arg(tint.alpha()));
    return card;
}

QLabel *delegateTextLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QWidget *delegateSectionHeader(const QString &symbol, const QString &title, const QColor &color, QWidget *trailing,
                               QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    const QFont font = TextStyle::headline();
    auto *icon = new QLabel(header);
    icon->setPixmap(DelegateSymbols::pixmap(symbol, color, QFontMetrics(font).height() - 2, parent));
    row->addWidget(icon);
    row->addWidget(delegateTextLabel(title, font, color, header));
    row->addStretch(1);
    if (trailing) {
        trailing->setParent(header);
        row->addWidget(trailing);
    }
    return header;
}

QLabel *delegateUnreadBadge(qint64 count, QWidget *parent)
{
    auto *badge = new QLabel(QString::number(count), parent);
    badge->setObjectName(QStringLiteral("unreadBadge"));
    QFont font = TextStyle::caption();
    font.setWeight(QFont::DemiBold);
    badge->setFont(font);
    badge->setStyleSheet(QStringLiteral("#unreadBadge { color: %2; background: %1; border-radius: 6px; "
                                        "padding: 4px 8px; }")
                             .arg(NamedColor::red().name(), Contrast::textOn(NamedColor::red()).name()));
    return badge;
}

} // namespace

DelegateDetailExpandedView::DelegateDetailExpandedView(const Delegate &delegate, const QList<AreaEntry> &areas,
                                                       const QList<ProjectEntry> &projects,
                                                       const QList<IMAPLinkedFolder> &imapFolders, SaveAction onSave,
                                                       std::function<void()> onRefresh, QWidget *parent)
    : QScrollArea(parent)
    , m_delegate(delegate)
    , m_areas(areas)
    , m_projects(projects)
    , m_imapFolders(imapFolders)
    , m_onSave(std::move(onSave))
    , m_onRefresh(std::move(onRefresh))
{
    setObjectName(QStringLiteral("delegateDetail"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    // Colours are taken when the content is built: a new theme or font
    // scale builds it again.
    connect(&ThemeManager::shared(), &ThemeManager::currentThemeChanged, this, [this] { scheduleRebuild(); });
    connect(&FontScaleManager::shared(), &FontScaleManager::scaleChanged, this, [this] { scheduleRebuild(); });
    rebuild();
}

void DelegateDetailExpandedView::setTasksOpener(TasksOpener opener)
{
    tasksOpenerSlot() = std::move(opener);
}

void DelegateDetailExpandedView::setData(const Delegate &delegate, const QList<AreaEntry> &areas,
                                         const QList<ProjectEntry> &projects,
                                         const QList<IMAPLinkedFolder> &imapFolders)
{
    const bool projectsChanged = DelegateRules::assignedProjects(delegate, projects)
                                 != DelegateRules::assignedProjects(m_delegate, m_projects);
    m_delegate = delegate;
    m_areas = areas;
    m_projects = projects;
    m_imapFolders = imapFolders;
    // A project that joins the list gets its tasks from the loaded ones.
    if (projectsChanged && m_loadedTasks) {
        for (const ProjectEntry &project : assignedProjects())
            loadProjectTasks(project.id);
    }
    scheduleRebuild();
}

void DelegateDetailExpandedView::setMailUnavailable(bool unavailable)
{
    if (m_mailUnavailable == unavailable)
        return;
    m_mailUnavailable = unavailable;
    scheduleRebuild();
}

QList<ProjectEntry> DelegateDetailExpandedView::assignedProjects() const
{
    return DelegateRules::assignedProjects(m_delegate, m_projects);
}

QList<IMAPLinkedFolder> DelegateDetailExpandedView::linkedFolders() const
{
    return DelegateRules::linkedFolders(m_delegate, m_imapFolders);
}

qint64 DelegateDetailExpandedView::totalUnreadEmails() const
{
    qint64 sum = 0;
    for (const IMAPLinkedFolder &folder : linkedFolders())
        sum += folder.mailbox.unreadCount;
    return sum;
}

QString DelegateDetailExpandedView::delegateInitials() const
{
    return DelegateRules::initials(m_delegate.name);
}

QString DelegateDetailExpandedView::errorText() const
{
    return m_error;
}

QStringList DelegateDetailExpandedView::shownTexts() const
{
    QStringList texts;
    for (const QLabel *label : m_content->findChildren<QLabel *>()) {
        if (!label->text().isEmpty() && label->isVisibleTo(m_content))
            texts.append(label->text());
    }
    return texts;
}

void DelegateDetailExpandedView::showEvent(QShowEvent *event)
{
    QScrollArea::showEvent(event);
    loadAllTasks();
    if (m_onRefresh)
        m_onRefresh();
}

void DelegateDetailExpandedView::loadAllTasks()
{
    const int generation = ++m_tasksGeneration;
    QPointer<DelegateDetailExpandedView> self(this);
    runInBackground([self, generation] {
        const auto data = HalvornClient::query(HalvornRequest::tasks());
        if (!data || !ReplyShapes::isListOfObjects(*data))
            return;
        QList<GTDTaskModel> tasks;
        for (const QJsonValue &task : data->toArray())
            tasks.append(GTDTaskModel::fromJson(task.toObject()));
        runOnMain(self, [self, generation, tasks] {
            if (!self || generation != self->m_tasksGeneration)
                return;
            self->m_allTasks = tasks;
            self->m_loadedTasks = true;
            for (const ProjectEntry &project : self->assignedProjects())
                self->loadProjectTasks(project.id);
            self->scheduleRebuild();
        });
    });
}

void DelegateDetailExpandedView::loadProjectTasks(const QString &projectId)
{
    // The filter and sort are cheap: a list of tasks in memory.
    m_projectTasks.insert(projectId, DelegateRules::firstTasks(m_allTasks, projectId));
    scheduleRebuild();
}

void DelegateDetailExpandedView::toggleProject(const QString &projectId)
{
    if (m_expandedProjects.contains(projectId)) {
        m_expandedProjects.remove(projectId);
    } else {
        m_expandedProjects.insert(projectId);
        loadProjectTasks(projectId);
    }
    scheduleRebuild();
}

void DelegateDetailExpandedView::handleProjectAction(ProjectAction action, const QString &projectId)
{
    switch (action) {
    case ProjectAction::openInEditor:
        for (const ProjectEntry &project : m_projects) {
            if (project.id == projectId && !project.file.isEmpty()) {
                GTDOps::shared().openInEditor(project.file, project.line);
                return;
            }
        }
        InfoLog::log(QStringLiteral("[DelegateDetail] No file known for project %1").arg(projectId));
        return;
    case ProjectAction::viewAllTasks:
        if (tasksOpenerSlot()) {
            for (const ProjectEntry &project : m_projects) {
                if (project.id == projectId) {
                    tasksOpenerSlot()(project);
                    return;
                }
            }
        }
        return;
    case ProjectAction::remove: {
        const Delegate changed = DelegateRules::withoutProject(m_delegate, projectId);
        QPointer<DelegateDetailExpandedView> self(this);
        m_error.clear();
        if (m_onSave)
            m_onSave(changed, [self](const HalvornOutcome &outcome) {
                if (self && !outcome.success)
                    self->showError(L::Delegates::saveFailed(outcome.error.value_or(QStringLiteral("Unknown error"))));
            });
        return;
    }
    }
}

void DelegateDetailExpandedView::handleTaskAction(const GTDTaskModel &task, TaskAction action)
{
    QPointer<DelegateDetailExpandedView> self(this);
    switch (action) {
    case TaskAction::markDone: {
        const QString id = task.id;
        m_error.clear();
        runInBackground([self, id] {
            const HalvornOutcome outcome = HalvornClient::completeTask(id);
            runOnMain(self, [self, outcome] {
                if (!self)
                    return;
                if (outcome.success) {
                    self->loadAllTasks();
                    return;
                }
                const QString reason = outcome.error.value_or(QStringLiteral("Unknown error"));
                InfoLog::log(QStringLiteral("[DelegateDetail] Failed to mark task done: %1").arg(reason));
                self->showError(L::Delegates::completeFailed(reason));
            });
        });
        return;
    }
    case TaskAction::openInEditor:
        UniversalTaskEditSheet::openFor(task.taskId, this, [self] {
            if (self)
                self->loadAllTasks();
        });
        return;
    case TaskAction::reschedule: {
        SchedulerPresenter::Target target{task.taskId, task.title, task.state, false, task.scheduled, task.deadline};
        const auto open = SchedulerPresenter::actionFor(target, this, [self] {
            if (self)
                self->loadAllTasks();
        });
        if (open)
            open();
        return;
    }
    }
}

DelegateEditSheet *DelegateDetailExpandedView::openEditSheet()
{
    auto *sheet = new DelegateEditSheet(m_delegate, m_areas, m_projects, m_imapFolders, m_onSave, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

void DelegateDetailExpandedView::showError(const QString &message)
{
    m_error = message;
    scheduleRebuild();
}

void DelegateDetailExpandedView::scheduleRebuild()
{
    // Rows ask for changes from inside their own event handlers: the rebuild
    // that replaces them waits until those handlers are done.
    if (m_rebuildQueued)
        return;
    m_rebuildQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        m_rebuildQueued = false;
        rebuild();
    }, Qt::QueuedConnection);
}

void DelegateDetailExpandedView::rebuild()
{
    const int scroll = verticalScrollBar() ? verticalScrollBar()->value() : 0;
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("delegateDetailContent"));
    content->setAutoFillBackground(false);
    m_content = content;
    m_tiles.clear();
    m_projectRows.clear();
    m_layout = new QVBoxLayout(content);
    m_layout->setContentsMargins(20, 20, 20, 20);
    m_layout->setSpacing(24);

    if (!m_error.isEmpty()) {
        auto *error = delegateTextLabel(m_error, HomeStyle::font(12), NamedColor::red(), content);
        error->setObjectName(QStringLiteral("delegateDetailError"));
        error->setWordWrap(true);
        m_layout->addWidget(error);
    }
    m_layout->addWidget(buildHeader());
    m_layout->addWidget(buildCounters());
    auto *divider = new QFrame(content);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    m_layout->addWidget(divider);

    const QList<ProjectEntry> assigned = assignedProjects();
    if (!assigned.isEmpty())
        m_layout->addWidget(buildProjects(assigned));
    const QList<IMAPLinkedFolder> folders = linkedFolders();
    const qint64 unread = totalUnreadEmails();
    if (!folders.isEmpty())
        m_layout->addWidget(buildFolders(folders, unread));
    if (DelegateRules::areaOf(m_delegate))
        m_layout->addWidget(buildArea());
    if (m_delegate.notes && !m_delegate.notes->isEmpty())
        m_layout->addWidget(buildNotes());
    m_capacity = new DelegateCapacityIndicator(assigned.size(), unread, content);
    m_layout->addWidget(m_capacity);
    m_layout->addStretch(1);

    QWidget *old = takeWidget();
    setWidget(content);
    if (old)
        old->deleteLater();
    if (verticalScrollBar())
        verticalScrollBar()->setValue(scroll);
}

QWidget *DelegateDetailExpandedView::buildHeader()
{
    auto *card = delegateSectionCard(QStringLiteral("delegateHeaderCard"), NamedColor::blue(), 0.05, m_content);
    card->setStyleSheet(card->styleSheet().replace(QStringLiteral("border-radius: 12px;"),
                                                   QStringLiteral("border-radius: 12px; border: 1px solid rgba(%1,%2,%3,51);")
                                                       .arg(NamedColor::blue().red())
                                                       .arg(NamedColor::blue().green())
                                                       .arg(NamedColor::blue().blue())));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    auto *avatar = new QLabel(card);
    avatar->setObjectName(QStringLiteral("delegateAvatar"));
    avatar->setFixedSize(80, 80);
    avatar->setPixmap(delegateAvatarPixmap(delegateInitials(), devicePixelRatioF()));
    avatar->setAccessibleName(delegateInitials());
    row->addWidget(avatar);

    auto *names = new QVBoxLayout;
    names->setSpacing(4);
    QFont titleFont = TextStyle::title2();
    titleFont.setBold(true);
    auto *name = delegateTextLabel(m_delegate.name, titleFont, HomeStyle::primary(this), card);
    name->setObjectName(QStringLiteral("delegateName"));
    name->setTextFormat(Qt::PlainText);
    names->addWidget(name);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    const QColor secondary = HomeStyle::secondary(this);
    const int caption = QFontMetrics(TextStyle::caption()).height();
    auto *personIcon = new QLabel(card);
    personIcon->setPixmap(DelegateSymbols::pixmap(QStringLiteral("person.circle.fill"), secondary, caption, this));
    line->addWidget(personIcon);
    line->addWidget(delegateTextLabel(L::Delegates::delegate(), TextStyle::caption(), secondary, card));
    line->addStretch(1);
    auto *edit = new QToolButton(card);
    edit->setObjectName(QStringLiteral("delegateEdit"));
    edit->setAutoRaise(true);
    edit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    edit->setText(L::Common::edit());
    edit->setAccessibleName(L::Delegates::editDelegate());
    edit->setFont(TextStyle::caption());
    edit->setIcon(QIcon(DelegateSymbols::pixmap(QStringLiteral("pencil"), NamedColor::blue(), caption, this)));
    edit->setStyleSheet(QStringLiteral("QToolButton { color: %1; }").arg(NamedColor::blue().name()));
    connect(edit, &QToolButton::clicked, this, [this] { openEditSheet(); });
    line->addWidget(edit);
    names->addLayout(line);
    row->addLayout(names);
    row->addStretch(1);

    const qint64 unread = totalUnreadEmails();
    if (unread > 0) {
        auto *column = new QVBoxLayout;
        column->setSpacing(2);
        QFont big = TextStyle::title3();
        big.setBold(true);
        auto *count = delegateTextLabel(QString::number(unread), big, NamedColor::red(), card);
        count->setObjectName(QStringLiteral("headerUnread"));
        count->setAlignment(Qt::AlignCenter);
        column->addWidget(count);
        auto *label = delegateTextLabel(L::Delegates::unread(), TextStyle::caption2(), secondary, card);
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
        row->addLayout(column);
    }
    return card;
}

QWidget *DelegateDetailExpandedView::buildCounters()
{
    auto *box = new QWidget(m_content);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    const qint64 areaCount = DelegateRules::areaOf(m_delegate) ? 1 : 0;
    auto *unread = new DelegateStatTile(L::Delegates::unread(), totalUnreadEmails(), QStringLiteral("envelope.fill"),
                                        NamedColor::red(), box);
    unread->setObjectName(QStringLiteral("tileUnread"));
    // Unknown, not zero, when the linked mailboxes could not be read.
    unread->setUnknown(m_mailUnavailable && !m_delegate.imapFolderIds.isEmpty());
    auto *projects = new DelegateStatTile(L::Delegates::projects(), assignedProjects().size(),
                                          QStringLiteral("folder.fill"), NamedColor::blue(), box);
    projects->setObjectName(QStringLiteral("tileProjects"));
    auto *areas = new DelegateStatTile(L::Delegates::areas(), areaCount, QStringLiteral("map.circle.fill"), indigo, box);
    areas->setObjectName(QStringLiteral("tileAreas"));
    for (DelegateStatTile *tile : {unread, projects, areas}) {
        m_tiles.append(tile);
        row->addWidget(tile, 1);
    }
    layout->addLayout(row);
    if (m_mailUnavailable && !m_delegate.imapFolderIds.isEmpty()) {
        auto *warning = delegateTextLabel(L::Delegates::mailUnavailable(), TextStyle::caption(), NamedColor::red(), box);
        warning->setObjectName(QStringLiteral("mailUnavailable"));
        warning->setWordWrap(true);
        layout->addWidget(warning);
    }
    return box;
}

QWidget *DelegateDetailExpandedView::buildProjects(const QList<ProjectEntry> &assigned)
{
    auto *card = delegateSectionCard(QStringLiteral("ownedProjectsCard"), NamedColor::blue(), 0.05, m_content);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    QFont countFont = TextStyle::title3();
    countFont.setWeight(QFont::DemiBold);
    auto *count = delegateTextLabel(QString::number(assigned.size()), countFont, NamedColor::blue(), nullptr);
    layout->addWidget(delegateSectionHeader(QStringLiteral("folder.fill"), L::Delegates::ownedProjects(),
                                            NamedColor::blue(), count, card));
    auto *rows = new QVBoxLayout;
    rows->setSpacing(8);
    const bool canReschedule = SchedulerPresenter::available();
    QPointer<DelegateDetailExpandedView> self(this);
    for (const ProjectEntry &project : assigned) {
        const QString id = project.id;
        auto *row = new DelegateProjectRowInteractive(
            project, m_expandedProjects.contains(id), m_projectTasks.value(id),
            [self, id] {
                if (self)
                    self->toggleProject(id);
            },
            [self, id](ProjectAction action) {
                if (self)
                    self->handleProjectAction(action, id);
            },
            [self](const GTDTaskModel &task, TaskAction action) {
                if (self)
                    self->handleTaskAction(task, action);
            },
            canReschedule, card);
        m_projectRows.append(row);
        rows->addWidget(row);
    }
    layout->addLayout(rows);
    return card;
}

QWidget *DelegateDetailExpandedView::buildFolders(const QList<IMAPLinkedFolder> &folders, qint64 unread)
{
    const QColor purple = NamedColor::purple();
    auto *card = delegateSectionCard(QStringLiteral("emailFoldersCard"), purple, 0.05, m_content);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(delegateSectionHeader(QStringLiteral("envelope.circle.fill"), L::Delegates::emailFolders(), purple,
                                            unread > 0 ? delegateUnreadBadge(unread, nullptr) : nullptr, card));
    const QColor secondary = HomeStyle::secondary(this);
    for (const IMAPLinkedFolder &folder : folders) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 4, 0, 4);
        row->setSpacing(12);
        auto *icon = new QLabel(card);
        icon->setPixmap(DelegateSymbols::pixmap(QStringLiteral("envelope.circle.fill"), purple,
                                          QFontMetrics(TextStyle::title3()).height(), this));
        row->addWidget(icon);
        auto *names = new QVBoxLayout;
        names->setSpacing(2);
        names->addWidget(delegateTextLabel(folder.mailbox.name, HomeStyle::font(12, QFont::Medium),
                                           HomeStyle::primary(this), card));
        names->addWidget(delegateTextLabel(folder.account.displayName(), TextStyle::caption2(), secondary, card));
        row->addLayout(names);
        row->addStretch(1);
        if (folder.mailbox.unreadCount != 0)
            row->addWidget(delegateUnreadBadge(folder.mailbox.unreadCount, card));
        layout->addLayout(row);
    }
    return card;
}

QWidget *DelegateDetailExpandedView::buildArea()
{
    auto *card = delegateSectionCard(QStringLiteral("primaryAreaCard"), indigo, 0.05, m_content);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(delegateSectionHeader(QStringLiteral("map.circle.fill"), L::Delegates::primaryArea(), indigo,
                                            nullptr, card));
    const QString areaId = *DelegateRules::areaOf(m_delegate);
    for (const AreaEntry &area : m_areas) {
        if (area.id != areaId)
            continue;
        auto *entry = new QFrame(card);
        entry->setObjectName(QStringLiteral("primaryAreaEntry"));
        entry->setStyleSheet(QStringLiteral("#primaryAreaEntry { background: rgba(128,128,128,26); border-radius: 8px; }"));
        auto *row = new QHBoxLayout(entry);
        row->setContentsMargins(12, 12, 12, 12);
        row->addWidget(delegateTextLabel(area.icon, TextStyle::title3(), HomeStyle::primary(this), entry));
        auto *names = new QVBoxLayout;
        names->addWidget(delegateTextLabel(area.name, HomeStyle::font(13, QFont::Medium), HomeStyle::primary(this), entry));
        qint64 n = 0;
        for (const ProjectEntry &project : m_projects) {
            if (project.areaId == areaId && m_delegate.projectIds.contains(project.id))
                ++n;
        }
        if (n > 0)
            names->addWidget(delegateTextLabel(QString::number(n) + QLatin1Char(' ') + L::Delegates::projects(),
                                               TextStyle::caption(), HomeStyle::secondary(this), entry));
        row->addLayout(names);
        row->addStretch(1);
        layout->addWidget(entry);
        break;
    }
    return card;
}

QWidget *DelegateDetailExpandedView::buildNotes()
{
    auto *card = delegateSectionCard(QStringLiteral("notesCard"), gray, 0.03, m_content);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    layout->addWidget(delegateSectionHeader(QStringLiteral("note.text"), L::Delegates::notes(), HomeStyle::primary(this),
                                            nullptr, card));
    auto *notes = delegateTextLabel(*m_delegate.notes, HomeStyle::font(12), HomeStyle::primary(this), card);
    notes->setObjectName(QStringLiteral("delegateNotes"));
    notes->setTextFormat(Qt::PlainText);
    notes->setWordWrap(true);
    notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    notes->setStyleSheet(QStringLiteral("#delegateNotes { background: rgba(128,128,128,13); border-radius: 8px; "
                                        "padding: 12px; }"));
    layout->addWidget(notes);
    return card;
}

#include "moc_DelegateDetailExpandedView.cpp"
