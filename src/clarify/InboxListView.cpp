#include "clarify/InboxListView.h"

#include "base/L.h"
#include "base/Logger.h"
#include "clarify/ClarifySheet.h"
#include "clarify/InboxLoader.h"
#include "clarify/InboxTaskRowDelegate.h"
#include "clarify/InboxTasksModel.h"
#include "data/GTDChangeInfo.h"
#include "data/GTDOps.h"
#include "data/HalvornActionScope.h"
#include "home/HomeStyle.h"
#include "kit/FontScaleManager.h"
#include "kit/NamedColor.h"
#include "kit/NavigationKeyHandler.h"
#include "kit/NavigationState.h"
#include "kit/BuildProjectPresenter.h"
#include "kit/DestructiveQuestion.h"
#include "kit/TaskContextMenu.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {
enum InboxListPage { kInboxLoadingPage = 0, kInboxRowsPage = 1, kInboxEmptyPage = 2 };

// How long after a load that got no inbox list the next one starts.
constexpr int retryAfterFailureMs = 5000;

// The rows' list, padded inside its scroll area.
class InboxRowsListView : public QListView
{
public:
    explicit InboxRowsListView(QWidget *parent)
        : QListView(parent)
    {
        setViewportMargins(20, 20, 20, 20);
    }

protected:
    // The rows are as wide as the viewport: they are laid out again
    // whenever it changes width (a vertical scroll bar appearing narrows
    // it), as a list laid out top to bottom does so only when its height
    // changes, and rows sized before would reach under a horizontal scroll
    // bar.
    void resizeEvent(QResizeEvent *event) override
    {
        QListView::resizeEvent(event);
        if (event->size().width() != event->oldSize().width())
            scheduleDelayedItemsLayout();
    }
};

} // namespace

InboxListView::InboxListView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("InboxListView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A load that got no inbox list says so above what the list last had:
    // the inbox is not known then, which is not an empty one.
    m_loadFailedNotice = new QLabel(L::text(QStringLiteral("inbox.loadFailed")), this);
    m_loadFailedNotice->setObjectName(QStringLiteral("inboxLoadFailed"));
    m_loadFailedNotice->setWordWrap(true);
    m_loadFailedNotice->setTextFormat(Qt::PlainText);
    m_loadFailedNotice->setContentsMargins(24, 12, 24, 0);
    m_loadFailedNotice->hide();
    layout->addWidget(m_loadFailedNotice);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);

    buildPages();

    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        m_selection.setSelectedIndex(index.row());
        selectionChanged();
        m_list->setFocus(Qt::MouseFocusReason);
    });
    connect(m_delegate, &InboxTaskRowDelegate::clarifyClicked, this, [this](int row) {
        if (row >= 0 && row < m_model->rowCount())
            clarify(m_model->task(row));
    });
    connect(m_list, &QListView::customContextMenuRequested, this, &InboxListView::showContextMenu);
    m_keys = NavigationKeyHandler::withKeybindings(
        m_list, KeybindingContext::inbox, [this](const KeybindingAction &action) { handleKeybindingAction(action); });
    // Installed after the navigation, so it sees Delete before the navigation
    // drops a count typed before it.
    m_list->installEventFilter(this);

    // A burst of changes (a clarify announces itself, then the sheet's
    // presenter reloads) gives one reload.
    m_reloadTimer = new QTimer(this);
    m_reloadTimer->setSingleShot(true);
    m_reloadTimer->setInterval(100);
    connect(m_reloadTimer, &QTimer::timeout, this, [this] {
        Logger::log(QStringLiteral("[InboxListView] Received .gtdDataDidChange - reloading"), LogLevel::Info,
                    LogCategory::Ui);
        loadAllData();
    });
    NotificationCenter::instance().observe(gtdDataDidChange, this, [this](const Notification &) {
        if (QThread::currentThread() == thread())
            m_reloadTimer->start();
        else
            runOnMain(this, [this] { m_reloadTimer->start(); });
    });
    connect(&FontScaleManager::shared(), &FontScaleManager::scaleChanged, this, &InboxListView::restyle);

    // A load that got no inbox list is tried again a few seconds after it
    // ended, so the rows come back by themselves when halvornd answers again.
    m_retryTimer = new QTimer(this);
    m_retryTimer->setSingleShot(true);
    m_retryTimer->setInterval(retryAfterFailureMs);
    connect(m_retryTimer, &QTimer::timeout, this, &InboxListView::loadAllData);

    restyle();
    loadAllData();
}

// The stack's three pages: loading, the list, and the caught-up state.
void InboxListView::buildPages()
{
    auto *loading = new QWidget(m_stack);
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->setContentsMargins(50, 50, 50, 50);
    auto *progress = new QProgressBar(loading);
    progress->setObjectName(QStringLiteral("inboxProgress"));
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(160);
    loadingLayout->addWidget(progress, 0, Qt::AlignHCenter | Qt::AlignTop);
    loadingLayout->addStretch(1);
    m_stack->addWidget(loading);

    m_model = new InboxTasksModel(this);
    m_delegate = new InboxTaskRowDelegate(this);
    m_list = new InboxRowsListView(m_stack);
    m_list->setObjectName(QStringLiteral("inboxList"));
    m_list->setAccessibleName(L::Nav::inbox());
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSpacing(4); // 8 points between rows
    m_list->setUniformItemSizes(false);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAttribute(Qt::WA_Hover);
    m_list->setFocusPolicy(Qt::StrongFocus);
    m_list->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_stack->addWidget(m_list);

    auto *empty = new QWidget(m_stack);
    empty->setObjectName(QStringLiteral("inboxEmpty"));
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setContentsMargins(50, 50, 50, 50);
    emptyLayout->setSpacing(12);
    emptyLayout->addStretch(1);
    m_emptyIcon = new QLabel(empty);
    m_emptyIcon->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(m_emptyIcon);
    m_emptyTitle = new QLabel(L::Home::inboxZero(), empty);
    m_emptyTitle->setObjectName(QStringLiteral("inboxZeroTitle"));
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(m_emptyTitle);
    emptyLayout->addStretch(1);
    m_stack->addWidget(empty);
    m_stack->setCurrentIndex(kInboxLoadingPage);
}

const QList<TaskItem> &InboxListView::inboxTasks() const
{
    return m_model->tasks();
}

std::optional<TaskItem> InboxListView::selectedTask() const
{
    if (const auto row = m_selection.selectedRow(m_model->rowCount()))
        return m_model->task(*row);
    return std::nullopt;
}

void InboxListView::loadAllData()
{
    Logger::log(QStringLiteral("[InboxListView] loadAllData() called"), LogLevel::Debug, LogCategory::Ui);
    const quint64 generation = ++m_generation;
    m_loading = true;
    m_retryTimer->stop();
    showCurrentPage();
    QPointer<InboxListView> self(this);
    runInBackground([self, generation] {
        const InboxLoader::Result result = InboxLoader::load();
        runOnMain(self, [self, generation, result] {
            if (self)
                self->applyLoad(generation, result.areas, result.projects, result.tasks);
        });
    });
}

void InboxListView::applyLoad(quint64 generation, const QList<AreaOption> &areas,
                              const QList<ProjectOption> &projects, const std::optional<QList<TaskItem>> &tasks)
{
    // An older load that finishes late would show stale rows.
    if (generation != m_generation)
        return;
    m_areas = areas;
    m_projects = projects;
    // Without an inbox list the rows stay as they were, under the notice.
    m_loadFailed = !tasks;
    if (tasks)
        m_model->setTasks(*tasks);
    else
        m_retryTimer->start();
    m_model->setMarkedRow(m_selection.selectedIndex());
    m_loading = false;
    ++m_appliedLoads;
    showCurrentPage();
    Q_EMIT loadApplied();
}

void InboxListView::showCurrentPage()
{
    if (m_loading && m_model->rowCount() == 0)
        m_stack->setCurrentIndex(kInboxLoadingPage);
    else if (m_loading)
        m_stack->setCurrentIndex(kInboxRowsPage); // the rows stay while a reload runs
    else if (m_loadFailed)
        m_stack->setCurrentIndex(kInboxRowsPage); // never "Inbox Zero!" for an inbox not known
    else
        m_stack->setCurrentIndex(m_model->rowCount() > 0 ? kInboxRowsPage : kInboxEmptyPage);
    m_loadFailedNotice->setVisible(m_loadFailed);
}

void InboxListView::selectionChanged()
{
    m_model->setMarkedRow(m_selection.selectedIndex());
    if (const auto row = m_selection.selectedRow(m_model->rowCount()))
        m_list->scrollTo(m_model->index(*row));
}

void InboxListView::handleKeybindingAction(const KeybindingAction &action)
{
    const InboxSelection::Effect effect = m_selection.handle(action, m_model->rowCount());
    selectionChanged();
    switch (effect.kind) {
    case InboxSelection::Effect::Kind::clarify:
        clarify(m_model->task(effect.first));
        break;
    case InboxSelection::Effect::Kind::refresh:
        loadAllData();
        break;
    case InboxSelection::Effect::Kind::remove:
        confirmDelete(effect.first, effect.last);
        break;
    case InboxSelection::Effect::Kind::none:
        break;
    }
}

void InboxListView::clarify(const TaskItem &task)
{
    if (m_sheet)
        return; // one sheet at a time
    m_taskToClarify = task;
    QPointer<InboxListView> self(this);
    auto *sheet = new ClarifySheet(
        task, m_areas, m_projects,
        [self](bool ok) {
            if (!self || !ok)
                return; // a failure keeps the sheet open with its error
            if (self->m_sheet)
                self->m_sheet->accept();
            self->m_taskToClarify.reset();
            self->loadAllData();
        },
        [self] {
            if (self)
                self->m_taskToClarify.reset();
        },
        this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    sheet->open();
}

void InboxListView::confirmDelete(int first, int last)
{
    // The rows are taken now, as the user sees them; a reload while the
    // question is open changes nothing about what gets deleted.
    QStringList ids;
    QStringList titles;
    for (int row = first; row <= last && row < m_model->rowCount(); ++row) {
        const TaskItem &task = m_model->task(row);
        if (task.taskId.isEmpty())
            continue; // no halvornd id: nothing to delete by
        ids << task.taskId;
        titles << QStringLiteral("“") + task.title + QStringLiteral("”");
    }
    if (ids.isEmpty())
        return;
    const bool one = ids.size() == 1;
    const DestructiveQuestion::Text question{
        one ? L::ContextMenu::deleteConfirmTitle() : L::Inbox::deleteTitle(),
        one ? L::ContextMenu::deleteConfirmMessage(m_model->task(first).title)
            : L::Inbox::deleteMessage(ids.size(), titles.join(QStringLiteral(", "))),
        QString(), L::ContextMenu::delete_(), QStringLiteral("inboxDeleteConfirm")};
    QPointer<InboxListView> self(this);
    DestructiveQuestion::open(this, question, [self, ids] {
        runInBackground([self, ids] {
            // One action on the whole selection: deleting it again after a
            // time-out repeats the first try's request ids.
            const HalvornActionScope::Result result = HalvornActionScope::track([&ids] {
                const HalvornActionScope action(QStringLiteral("deleteTask"), ids);
                bool allDeleted = true;
                for (const QString &id : ids)
                    allDeleted = GTDOps::shared().deleteTask(id, true) && allDeleted;
                return allDeleted;
            });
            // One announcement of the whole deletion, whatever came of each.
            NotificationCenter::instance().postOnMain(gtdDataDidChange);
            runOnMain(self, [self, result] {
                if (self && !result.ok)
                    TaskContextMenu::showWriteFailure(self, result.unanswered, QStringLiteral("inboxDeleteFailed"));
            });
        });
    });
}

void InboxListView::showContextMenu(const QPoint &at)
{
    const QModelIndex index = m_list->indexAt(at);
    if (!index.isValid())
        return;
    const TaskItem &task = m_model->task(index.row());
    const TaskMenuData data = TaskMenuData::forTask(task);
    // The menu's own writes announce themselves; the list reloads on that.
    TaskContextMenuCallbacks callbacks;
    callbacks.onBuildProject = BuildProjectPresenter::actionFor(data, m_list, {});
    TaskContextMenu::build(data, callbacks, m_list)->popup(m_list->viewport()->mapToGlobal(at));
}

void InboxListView::restyle()
{
    if (!m_emptyTitle)
        return; // not built yet
    const int size = qRound(FontScaleManager::shared().scaled(48));
    m_emptyIcon->setPixmap(HomeStyle::symbol(QStringLiteral("tray"), NamedColor::green(), size, this));
    m_emptyTitle->setFont(HomeStyle::font(20, QFont::DemiBold));
    m_loadFailedNotice->setFont(HomeStyle::font(13));
    QPalette notice = m_loadFailedNotice->palette();
    notice.setColor(QPalette::WindowText, HomeStyle::readableOn(NamedColor::red(), Qt::transparent, this));
    m_loadFailedNotice->setPalette(notice);
    // Rows are measured with the scaled fonts.
    Q_EMIT m_model->layoutChanged();
    m_list->doItemsLayout();
}

namespace {
bool isInboxDeleteKey(const QKeyEvent *key)
{
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::ShiftModifier));
    return plain && (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace);
}
} // namespace

bool InboxListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && isInboxDeleteKey(static_cast<QKeyEvent *>(event))) {
        // A window shortcut on Delete must not take the list's key.
        event->accept();
        if (event->type() == QEvent::KeyPress) {
            const qint64 count = m_keys->state().count().value_or(1);
            m_keys->state().reset();
            handleKeybindingAction(KeybindingAction{KeybindingAction::Kind::delete_, count, false});
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void InboxListView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A theme change reaches the page as a new palette.
    if (event->type() == QEvent::PaletteChange)
        restyle();
}

void InboxListView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    restyle();
}

#include "moc_InboxListView.cpp"
