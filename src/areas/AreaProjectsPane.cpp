/*
 * Shows one area's projects as a list and turns clicks, keys, bar buttons and menu choices into
 * changes of one shared selection, whose address the model is also given. Code that changes the
 * selection ends in selectionChanged(), which brings the bar and the rows up to date. Batch writes
 * take their ids from the selection and the tasks visible at that moment, then pass a job to
 * runJob(), which reports the outcome and asks for a reload. New data comes back in through
 * setProjects(), which carries open capture fields over and prunes the selection.
 */
#include "areas/AreaProjectsPane.h"

#include "areas/AreaActions.h"
#include "areas/AreaProjectDelegate.h"
#include "areas/AreaProjectList.h"
#include "areas/AreaProjectMenus.h"
#include "areas/AreaProjectModel.h"
#include "base/L.h"
#include "capture/GTDQuickCapture.h"
#include "clarify/UniversalTaskEditSheet.h"
#include "data/GTDOps.h"
#include "kit/NamedColor.h"
#include "kit/NavigationKeyHandler.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/OrgInlineText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One hook shared by all panes, created on first use. It stays empty until setConfirmForTesting()
// fills it, and while it is empty confirmDelete() shows its message box.
AreaProjectsPane::Confirm &paneConfirm()
{
    static AreaProjectsPane::Confirm confirm;
    return confirm;
}

QPushButton *paneBarButton(const QString &name, const QString &text, const QString &symbol, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    // A button without text would have nothing to announce, so its object name stands in as the
    // accessible name.
    button->setAccessibleName(text.isEmpty() ? name : text);
    button->setIcon(SymbolIcon::icon(symbol));
    return button;
}

} // namespace

void AreaProjectsPane::setConfirmForTesting(Confirm confirm)
{
    // Passing an empty function brings the message box back.
    paneConfirm() = std::move(confirm);
}

// m_selection is declared before m_model, so it is already constructed when the model gets its
// address. Keep that order in the header.
AreaProjectsPane::AreaProjectsPane(const QString &areaId, QWidget *parent)
    : QWidget(parent)
    , m_areaId(areaId)
    , m_model(new AreaProjectModel(&m_selection, this))
{
    setObjectName(QStringLiteral("areaProjectsPane"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("areaActionError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(NamedColor::red().name()));
    m_error->hide();
    column->addWidget(m_error);

    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("areaSelectionBar"));
    m_bar->setAttribute(Qt::WA_StyledBackground);
    QColor tint = NamedColor::purple();
    tint.setAlphaF(0.2);
    // The id selector limits the tint and the rounded corners to the bar itself; a rule without it
    // would also apply to the label and buttons inside.
    m_bar->setStyleSheet(QStringLiteral("#areaSelectionBar { background: rgba(%1,%2,%3,%4); border-radius: 8px; }")
                             .arg(tint.red()).arg(tint.green()).arg(tint.blue()).arg(tint.alphaF()));
    auto *bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(12, 8, 12, 8);
    bar->setSpacing(12);
    m_barText = new QLabel(m_bar);
    m_barText->setObjectName(QStringLiteral("areaSelectionCount"));
    bar->addWidget(m_barText);
    bar->addStretch(1);
    auto *complete = paneBarButton(QStringLiteral("areaBarComplete"), L::text(QStringLiteral("contextMenu.markComplete")),
                                   QStringLiteral("checkmark.circle"), m_bar);
    auto *archive = paneBarButton(QStringLiteral("areaBarArchive"), L::text(QStringLiteral("contextMenu.archive")),
                                  QStringLiteral("archivebox"), m_bar);
    auto *remove = paneBarButton(QStringLiteral("areaBarDelete"), L::text(QStringLiteral("contextMenu.delete")),
                                 QStringLiteral("trash"), m_bar);
    auto *clear = new QToolButton(m_bar);
    clear->setObjectName(QStringLiteral("areaBarClear"));
    clear->setAccessibleName(L::text(QStringLiteral("areas.clearSelection")));
    clear->setToolTip(L::text(QStringLiteral("areas.clearSelection")));
    clear->setIcon(SymbolIcon::icon(QStringLiteral("xmark")));
    clear->setAutoRaise(true);
    // The casts give the braced list a single element type; with both QPushButton and QToolButton
    // pointers in it, the loop would not compile.
    for (QWidget *button : {static_cast<QWidget *>(complete), static_cast<QWidget *>(archive),
                            static_cast<QWidget *>(remove), static_cast<QWidget *>(clear)})
        bar->addWidget(button);
    connect(complete, &QPushButton::clicked, this, [this] { completeTargets(); });
    connect(archive, &QPushButton::clicked, this, [this] { archiveTargets(); });
    connect(remove, &QPushButton::clicked, this, [this] { deleteTargets(1); });
    connect(clear, &QToolButton::clicked, this, [this] {
        // False keeps the keyboard focus, so key moves go on from the same row. Escape clears
        // both.
        m_selection.clear(false);
        selectionChanged();
    });
    m_bar->hide();
    column->addWidget(m_bar);

    m_list = new AreaProjectList(m_model, this);
    column->addWidget(m_list, 1);
    NavigationKeyHandler::withKeybindings(m_list, KeybindingContext::areaList,
                                          [this](const KeybindingAction &action) { handleKeybindingAction(action); });
    // Installed after the key handler, so it sees each key first: it notes
    // the modifiers and takes the keys the handler leaves alone.
    m_list->installEventFilter(this);

    connect(m_list, &AreaProjectList::taskClicked, this, &AreaProjectsPane::clickTask);
    // Acts on the clicked task alone, so the selection is left as it is.
    connect(m_list, &AreaProjectList::toggleRequested, this, [this](const DashboardTask &task) {
        runJob(AreaActions::toggleComplete(task.id, task.state), false);
    });
    connect(m_list, &AreaProjectList::editRequested, this, [this](const DashboardTask &task) {
        // The sheet can finish after the pane is gone, so its callback holds a guarded pointer
        // instead of this.
        QPointer<AreaProjectsPane> self(this);
        UniversalTaskEditSheet::openFor(task.id, this, [self] {
            if (self)
                Q_EMIT self->reloadRequested();
        });
    });
    connect(m_list, &AreaProjectList::taskMenuRequested, this, [this](const DashboardTask &task, const QPoint &at) {
        QMenu *menu = taskMenu(task, m_list);
        // popup() returns at once and the menu's parent is the long-lived list, so without this
        // flag a closed menu would stay in memory until the list is destroyed.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
    });
    connect(m_list, &AreaProjectList::projectMenuRequested, this,
            [this](const DashboardProject &project, const QPoint &at) {
                QMenu *menu = projectMenu(project, m_list);
                menu->setAttribute(Qt::WA_DeleteOnClose);
                menu->popup(at);
            });
    connect(m_list, &AreaProjectList::visibleTasksChanged, this, &AreaProjectsPane::visibleTasksChanged);
    connect(m_list, &AreaProjectList::captureRequested, this, &AreaProjectsPane::quickAddTask);
}

// Unlike visibleTaskIds(), this includes tasks in closed project rows. Key moves walk this order,
// and focusChanged() then opens the row they land in.
QStringList AreaProjectsPane::taskOrder() const
{
    return m_model->taskOrder();
}

QStringList AreaProjectsPane::visibleTaskIds() const
{
    return m_list->visibleTaskIds();
}

// Works in three steps: note the text of active capture fields by project id, replace the model's
// data, then refill the fields. Ids are used because rows can shift: text typed in row 2 returns
// in row 0 if its project has moved there.
void AreaProjectsPane::setProjects(const QList<DashboardProject> &projects)
{
    // A capture being typed survives the reload.
    QHash<QString, QString> typing;
    // Must run before the model is replaced, while the row numbers still belong to the old
    // projects.
    for (int p = 0; p < m_model->projects().size(); ++p) {
        if (auto *capture = qobject_cast<GTDQuickCapture *>(m_list->indexWidget(m_model->addTaskIndex(p))))
            if (capture->isActive())
                if (auto *field = capture->findChild<QLineEdit *>())
                    typing.insert(m_model->projects().at(p).id, field->text());
    }
    m_model->setProjects(projects);
    // Comes before the refill loop, which asks isProjectOpen() for each project with saved text.
    m_list->restoreOpenRows();
    for (int p = 0; p < projects.size(); ++p) {
        const auto it = typing.constFind(projects.at(p).id);
        // Text is put back only into an open row; for a project that is closed or no longer listed
        // it is dropped.
        if (it == typing.cend() || !m_list->isProjectOpen(projects.at(p).id))
            continue;
        GTDQuickCapture *capture = captureFieldFor(p);
        capture->activate();
        if (auto *field = capture->findChild<QLineEdit *>())
            field->setText(*it);
    }
    // Tasks the reload took away must leave the selection before the bar counts it again.
    pruneToVisible();
}

void AreaProjectsPane::setMoveTargets(const QList<AreaOption> &areas, const QList<ProjectOption> &projects)
{
    m_areas = areas;
    m_projectOptions = projects;
}

// projectRow must be a valid row of the model's current projects, since it is used as a list index
// without a check.
GTDQuickCapture *AreaProjectsPane::captureFieldFor(int projectRow)
{
    const QModelIndex at = m_model->addTaskIndex(projectRow);
    // Setting a second index widget would delete the first one along with the text typed in it, so
    // an existing field is reused.
    if (auto *existing = qobject_cast<GTDQuickCapture *>(m_list->indexWidget(at)))
        return existing;
    const DashboardProject &project = m_model->projects().at(projectRow);
    GTDQuickCapture::Options options;
    options.placeholder = L::format(QStringLiteral("areas.addTaskToProject"), {OrgInlineText::shown(project.title)});
    options.areaId = project.areaId;
    options.projectId = project.id;
    QPointer<AreaProjectsPane> self(this);
    options.onCapture = [self](const QString &, const QString &) {
        if (self)
            Q_EMIT self->reloadRequested();
    };
    auto *capture = new GTDQuickCapture(options);
    capture->setObjectName(QStringLiteral("areaQuickCapture:") + project.id);
    // The view takes ownership of the widget here, which is why it is created without a parent.
    m_list->setIndexWidget(at, capture);
    return capture;
}

// An id that matches no project falls through the loop and does nothing.
void AreaProjectsPane::quickAddTask(const QString &projectId)
{
    for (int p = 0; p < m_model->projects().size(); ++p) {
        if (m_model->projects().at(p).id != projectId)
            continue;
        // Made before the row unfolds, so the unfolding holds it to its share.
        GTDQuickCapture *capture = captureFieldFor(p);
        if (!m_list->isProjectOpen(projectId))
            m_list->toggleProject(projectId);
        m_list->scrollTo(m_model->addTaskIndex(p));
        capture->activate();
        return;
    }
}

// Always ends in selectionChanged(), even when nothing was pruned. clickTask() and the select key
// rely on that for their redraw.
void AreaProjectsPane::pruneToVisible()
{
    m_selection.prune(visibleTaskIds());
    selectionChanged();
}

void AreaProjectsPane::visibleTasksChanged()
{
    // With nothing selected there is nothing to prune and no mark to
    // redraw: opening many projects in a row must not collect every visible
    // task and redraw every open project's rows each time.
    if (m_selection.count() == 0 && !m_selection.anchor())
        return;
    pruneToVisible();
}

// Carries the selection's state to everything that displays it: the count text, the bar, the row
// delegate and the model. Change m_selection first, then call this.
void AreaProjectsPane::selectionChanged()
{
    const qsizetype count = m_selection.count();
    m_barText->setText(L::format(QStringLiteral("selection.tasksSelected"), {qint64(count)}));
    m_bar->setVisible(count > 0);
    m_list->rowDelegate()->setSelectedCount(count);
    // Which rows are open is known to the list, not the model, so the model is given a way to ask.
    m_model->selectionChanged([this](const QString &projectId) { return m_list->isProjectOpen(projectId); });
    // The rows are painted on the viewport, so the update has to go there and not to the list
    // widget.
    m_list->viewport()->update();
}

void AreaProjectsPane::focusChanged()
{
    // A key move can land in a closed project because taskOrder() ignores folding, so the task's
    // project is searched for and opened.
    if (const auto &focus = m_selection.focus()) {
        // The focus is always on a row the user can see.
        for (int p = 0; p < m_model->projects().size(); ++p)
            for (const DashboardTask &task : m_model->shownTasks(p))
                if (task.id == *focus && !m_list->isProjectOpen(m_model->projects().at(p).id))
                    m_list->setProjectOpen(m_model->projects().at(p).id, true);
        // Scrolls after the opening above, when the task's row has a position to scroll to.
        m_list->scrollTo(m_model->taskIndex(*focus));
    }
    selectionChanged();
}

// With nothing selected, a plain click beside the mark is ignored; a click on the mark or with a
// modifier can start a selection. Once at least one task is selected, plain clicks reach the
// selection too.
void AreaProjectsPane::clickTask(const QString &taskId, AreaSelection::Modifiers modifiers, bool onMark)
{
    if (!onMark && modifiers == AreaSelection::NoModifier && m_selection.count() < 1)
        return;
    m_selection.click(taskId, visibleTaskIds(), modifiers);
    pruneToVisible();
}

void AreaProjectsPane::handleKeybindingAction(const KeybindingAction &action)
{
    using K = KeybindingAction::Kind;
    const QStringList order = taskOrder();
    switch (action.kind) {
    // A count below 1 is raised to 1, so a count of 0 moves one row up and a count of 3 passes -3.
    case K::moveUp: m_selection.moveFocus(order, -std::max<qint64>(action.count, 1)); focusChanged(); break;
    case K::moveDown: m_selection.moveFocus(order, std::max<qint64>(action.count, 1)); focusChanged(); break;
    case K::moveToTop:
        // first() needs a non-empty list, so both checks come before it.
        if (!m_model->projects().isEmpty() && !m_model->shownTasks(0).isEmpty()) {
            m_selection.setFocus(m_model->shownTasks(0).first().id);
            focusChanged();
        }
        break;
    case K::moveToBottom: {
        // Without projects this is 0 - 1 = -1, and the check below skips the case.
        const int last = int(m_model->projects().size()) - 1;
        if (last >= 0 && !m_model->shownTasks(last).isEmpty()) {
            m_selection.setFocus(m_model->shownTasks(last).last().id);
            focusChanged();
        }
        break;
    }
    case K::select:
        if (m_selection.focus()) {
            // The modifiers come from m_keyModifiers, which eventFilter() stored for this key
            // press before the key handler turned it into an action.
            m_selection.toggleSelection(*m_selection.focus(), visibleTaskIds(), m_keyModifiers);
            pruneToVisible();
        }
        break;
    case K::selectAll: selectAllVisible(); break;
    case K::clearSelection: clearSelection(true); break;
    case K::delete_: deleteTargets(std::max<qint64>(action.count, 1)); break;
    case K::yank: copyTargets(std::max<qint64>(action.count, 1)); break;
    case K::complete: completeTargets(); break;
    case K::archive: archiveTargets(); break;
    case K::refresh: Q_EMIT reloadRequested(); break;
    // Kinds this list has no use for are ignored.
    default: break;
    }
}

// Returning true ends the key here; otherwise it goes on to the key handler and then to the list
// itself.
bool AreaProjectsPane::eventFilter(QObject *watched, QEvent *event)
{
    // A window shortcut must not take the keys the list uses.
    if (watched == m_list && event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
        if ((ctrl && (key->key() == Qt::Key_A || key->key() == Qt::Key_C))
            || (!ctrl && (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace))) {
            // An accepted ShortcutOverride makes Qt deliver the key as an ordinary KeyPress, which
            // the branch below then handles.
            event->accept();
            return true;
        }
    }
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Stored for every key press, also those passed on, because the select action reads it
        // afterwards.
        m_keyModifiers = AreaProjectList::modifiersOf(key->modifiers());
        const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
        if (ctrl && key->key() == Qt::Key_A) {
            selectAllVisible();
            return true;
        }
        if (ctrl && key->key() == Qt::Key_C) {
            copyTargets(1);
            return true;
        }
        if (!ctrl && (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace)) {
            deleteTargets(1);
            return true;
        }
        // x marks the focused or selected tasks complete and A archives
        // them, as the key help lists them.
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        // Compares the typed text, not the key code, so case matters: x completes while X passes
        // through. Shift is left out of the plain test because A usually needs it.
        if (plain && key->text() == u"x") {
            handleKeybindingAction(KeybindingAction::plain(KeybindingAction::Kind::complete));
            return true;
        }
        if (plain && key->text() == u"A") {
            handleKeybindingAction(KeybindingAction::plain(KeybindingAction::Kind::archive));
            return true;
        }
        // Escape is taken only when there is something to clear; otherwise it stays available to
        // whatever else handles it.
        if (key->key() == Qt::Key_Escape && (m_selection.count() > 0 || m_selection.focus())) {
            clearSelection(true);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Needs no pruning, as the ids come straight from the visible rows.
void AreaProjectsPane::selectAllVisible()
{
    m_selection.selectAll(visibleTaskIds());
    selectionChanged();
}

void AreaProjectsPane::clearSelection(bool alsoFocus)
{
    m_selection.clear(alsoFocus);
    selectionChanged();
}

// Looks through open and done tasks alike. The pointer refers to the model's own data, so use it
// at once and do not keep it across a reload.
const DashboardTask *AreaProjectsPane::findTask(const QString &taskId) const
{
    for (const DashboardProject &project : m_model->projects()) {
        for (const DashboardTask &task : project.tasks)
            if (task.id == taskId)
                return &task;
        for (const DashboardTask &task : project.doneTasks)
            if (task.id == taskId)
                return &task;
    }
    return nullptr;
}

QString AreaProjectsPane::titleOf(const QString &taskId) const
{
    const DashboardTask *task = findTask(taskId);
    // Falls back to the id, so a list of titles keeps one entry per task.
    return task ? task->title : taskId;
}

// The selection is cleared before the job starts, not when it succeeds, so a failed job does not
// bring it back. Callers build the job from their ids first, so clearing does not change what it
// acts on.
void AreaProjectsPane::runJob(std::function<bool()> job, bool clearsSelection)
{
    if (clearsSelection) {
        m_selection.clear(false);
        selectionChanged();
    }
    // The result can arrive after the pane is destroyed; the guarded pointer is then null and the
    // result is dropped.
    QPointer<AreaProjectsPane> self(this);
    AreaActions::run(this, std::move(job), [self](HalvornActionScope::Result result) {
        if (!self)
            return;
        const bool ok = result.ok;
        // Success empties the line, so an earlier error disappears. An unanswered write gets its
        // own message, apart from a plain failure.
        self->m_error->setText(ok                  ? QString()
                               : result.unanswered ? L::ContextMenu::writeUnansweredMessage()
                                                   : L::text(QStringLiteral("areas.actionFailed")));
        self->m_error->setVisible(!ok);
        Q_EMIT self->actionFinished(ok);
        // Asked for after failures too, since an unanswered write may still have been carried out.
        Q_EMIT self->reloadRequested();
    });
}

void AreaProjectsPane::completeTargets()
{
    const QStringList ids = m_selection.bulkTargets(visibleTaskIds());
    // Without targets no job runs, so neither actionFinished nor a reload follows.
    if (!ids.isEmpty())
        runJob(AreaActions::complete(ids), true);
}

void AreaProjectsPane::archiveTargets()
{
    const QStringList ids = m_selection.bulkTargets(visibleTaskIds());
    if (!ids.isEmpty())
        runJob(AreaActions::archive(ids), true);
}

// ids must not be empty, because the single-task message uses titles.first(); deleteTargets()
// checks this beforehand.
bool AreaProjectsPane::confirmDelete(const QStringList &ids)
{
    QStringList titles;
    for (const QString &id : ids)
        titles.append(titleOf(id));
    if (paneConfirm())
        return paneConfirm()(titles, this);
    // One id names the task in the message. With three ids the heading gets the number 3 and the
    // details list three titles, one per line.
    QMessageBox box(QMessageBox::Warning,
                    ids.size() == 1 ? L::text(QStringLiteral("contextMenu.deleteConfirmTitle"))
                                    : L::format(QStringLiteral("tasks.deleteSelectedTitle"), {qint64(ids.size())}),
                    ids.size() == 1 ? L::format(QStringLiteral("contextMenu.deleteConfirmMessage"), {titles.first()})
                                    : L::text(QStringLiteral("tasks.deleteSelectedMessage")),
                    QMessageBox::Cancel, this);
    box.setObjectName(QStringLiteral("areaDeleteConfirm"));
    if (ids.size() > 1)
        box.setDetailedText(titles.join(u'\n'));
    QPushButton *remove = box.addButton(L::text(QStringLiteral("contextMenu.delete")), QMessageBox::DestructiveRole);
    // Enter must not delete by accident, so Cancel is the default.
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    // Only the delete button counts as a yes; cancelling or closing the box returns false.
    return box.clickedButton() == remove;
}

void AreaProjectsPane::deleteTargets(qint64 count)
{
    // Taken once, before the dialog runs its own event loop, so exactly the tasks the user was
    // asked about are deleted even if the selection changes meanwhile.
    const QStringList ids = m_selection.countedTargets(visibleTaskIds(), count);
    if (ids.isEmpty() || !confirmDelete(ids))
        return;
    // Drops the focus as well, since the focused task may be among those deleted; runJob() on its
    // own would keep it.
    m_selection.clear(true);
    runJob(AreaActions::removeForGood(ids), true);
}

void AreaProjectsPane::copyTargets(qint64 count)
{
    const QStringList ids = m_selection.countedTargets(visibleTaskIds(), count);
    QStringList titles;
    for (const QString &id : ids)
        titles.append(titleOf(id));
    // With nothing to copy, the clipboard keeps its content.
    if (!titles.isEmpty())
        QGuiApplication::clipboard()->setText(titles.join(u'\n'));
}

QMenu *AreaProjectsPane::taskMenu(const DashboardTask &task, QWidget *parent)
{
    // The builder is a temporary that is gone when this returns, while the menu lives on, so the
    // menu's actions must not refer to the builder.
    return AreaProjectMenus(this).taskMenu(task, parent);
}

QMenu *AreaProjectsPane::projectMenu(const DashboardProject &project, QWidget *parent)
{
    return AreaProjectMenus(this).projectMenu(project, parent);
}

#include "moc_AreaProjectsPane.cpp"
