/*
 * Turns an existing task into a GTD project with next actions. The constructor builds the form,
 * then fills the area box and the action rows; rebuildActions redraws the rows from m_actions, and
 * refresh derives the count, hints and button states. buildProject copies the form, sends the
 * writes from a background thread and returns to the main thread, where it closes the sheet or
 * keeps the actions that failed for another try. m_actions and m_actionKeys are parallel lists and
 * must change together. While m_building is set, editing, cancelling and a second build are locked
 * out.
 */
#include "capture/BuildProjectSheet.h"

#include "kit/ReadableLabel.h"

#include "base/L.h"
#include "capture/CaptureStyle.h"
#include "capture/CaptureText.h"
#include "data/CachedHalvornClient.h"
#include "data/GTDChangeInfo.h"
#include "data/GTDOps.h"
#include "data/HalvornClient.h"
#include "data/HalvornWriteScope.h"
#include "kit/Contrast.h"
#include "kit/GTDStateStyle.h"
#include "kit/NamedColor.h"
#include "kit/SheetHeader.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Returns the section's layout, already placed in `parent`, for the caller to add its field below
// the caption.
QVBoxLayout *buildProjectSection(QVBoxLayout *parent, const QString &heading, QWidget *owner)
{
    auto *section = new QVBoxLayout;
    section->setSpacing(6);
    section->addWidget(CaptureStyle::caption(heading, owner));
    parent->addLayout(section);
    return section;
}

} // namespace

BuildProjectSheet::BuildProjectSheet(const QString &taskId, const QString &taskTitle, const QString &taskAreaId,
                                     std::function<void()> onSave, QWidget *parent)
    : Sheet(parent), m_taskId(taskId), m_areaId(taskAreaId), m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("BuildProjectSheet"));
    setWindowTitle(L::Capture::buildProject());
    setWindowModality(Qt::WindowModal);
    setFixedSize(520, 580);
    const Theme &theme = ThemeAwareView::themeFor(parent ? parent : this);

    QVBoxLayout *stack = Sheet::column(this);
    auto *header = new SheetHeader(CaptureStyle::symbol(QStringLiteral("folder.badge.plus"), theme.gtdProject(), 18, this),
                                   L::Capture::buildProject(), this);
    stack->addWidget(header);

    // Everything editable sits in this one widget, so buildProject can disable the form with a
    // single call. The footer stays outside it.
    m_content = new QWidget(this);
    QVBoxLayout *content = Sheet::addScrollingForm(stack, m_content);
    buildProjectFields(content, taskTitle);
    content->addWidget(CaptureStyle::divider(m_content));
    content->addLayout(buildActionList(theme));
    content->addWidget(buildNewActionRow(theme));
    content->addStretch(1);
    stack->addWidget(CaptureStyle::divider(this));
    buildFooter(stack, theme);

    // These calls must follow all the building above: rebuildActions ends in refresh, which uses
    // the footer's hint, error line and build button as well as the fields.
    rebuildAreas();
    rebuildActions();
    // The areas arrive later; until then the box filled above offers the inbox and the task's own
    // area.
    loadAreas();
    m_name->setFocus();
}

void BuildProjectSheet::buildProjectFields(QVBoxLayout *content, const QString &taskTitle)
{
    auto *nameSection = buildProjectSection(content, L::Capture::projectName(), m_content);
    // The title is set before textChanged is connected, because refresh would touch widgets that
    // do not exist yet.
    m_name = new QLineEdit(taskTitle, m_content);
    m_name->setObjectName(QStringLiteral("projectName"));
    m_name->setAccessibleName(L::Capture::projectName());
    m_name->setPlaceholderText(L::Placeholder::whatAccomplish());
    m_name->setFont(TextStyle::title3());
    m_name->setFrame(false);
    connect(m_name, &QLineEdit::textChanged, this, &BuildProjectSheet::refresh);
    nameSection->addWidget(m_name);

    auto *outcomeSection = buildProjectSection(content, L::Capture::whatDoneLooksLike(), m_content);
    m_outcome = new QLineEdit(m_content);
    m_outcome->setObjectName(QStringLiteral("projectOutcome"));
    m_outcome->setAccessibleName(L::Capture::whatDoneLooksLike());
    m_outcome->setPlaceholderText(L::Placeholder::describeOutcome());
    m_outcome->setFrame(false);
    outcomeSection->addWidget(m_outcome);

    auto *areaSection = buildProjectSection(content, L::Capture::areaOfFocus(), m_content);
    m_areaMenu = new QComboBox(m_content);
    m_areaMenu->setObjectName(QStringLiteral("areaMenu"));
    m_areaMenu->setAccessibleName(L::Capture::areaOfFocus());
    // The box spans the form like the fields above it: the areas arrive
    // after the sheet is shown, and a box sized to the entry it first held
    // cut the chosen area's name.
    m_areaMenu->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // activated reports only choices made by the user, so rebuildAreas can clear and refill the
    // box without overwriting m_areaId.
    connect(m_areaMenu, &QComboBox::activated, this,
            [this](int index) { m_areaId = m_areaMenu->itemData(index).toString(); });
    areaSection->addWidget(m_areaMenu);
}

QVBoxLayout *BuildProjectSheet::buildActionList(const Theme &theme)
{
    auto *actions = new QVBoxLayout;
    actions->setSpacing(8);
    auto *actionsHeader = new QHBoxLayout;
    actionsHeader->addWidget(CaptureStyle::caption(L::Tasks::nextActions(), m_content));
    actionsHeader->addStretch(1);
    // Starts empty; refresh writes the count.
    m_count = CaptureStyle::caption(QString(), m_content);
    m_count->setObjectName(QStringLiteral("actionCount"));
    m_count->setFont(TextStyle::caption2());
    actionsHeader->addWidget(m_count);
    actions->addLayout(actionsHeader);
    m_hintRow = new QWidget(m_content);
    m_hintRow->setObjectName(QStringLiteral("actionHint"));
    m_hintRow->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the background on this row; a bare rule would reach the symbol and the
    // label inside it too.
    m_hintRow->setStyleSheet(QStringLiteral("#actionHint { background: %1; border-radius: 8px; }")
                                 .arg(CaptureStyle::rgba(NamedColor::secondary(), 0.075)));
    auto *hint = new QHBoxLayout(m_hintRow);
    hint->setContentsMargins(12, 12, 12, 12);
    hint->addWidget(CaptureStyle::symbol(QStringLiteral("info.circle"), theme.accent(), 14, m_hintRow));
    hint->addWidget(CaptureStyle::caption(L::Capture::addNextActionHint(), m_hintRow), 1);
    actions->addWidget(m_hintRow);
    // Stays empty here, as rebuildActions owns the content of this layout and replaces it as a
    // whole.
    m_actionRows = new QVBoxLayout;
    m_actionRows->setSpacing(4);
    actions->addLayout(m_actionRows);
    return actions;
}

QWidget *BuildProjectSheet::buildNewActionRow(const Theme &theme)
{
    auto *newRow = new QWidget(m_content);
    newRow->setObjectName(QStringLiteral("newActionRow"));
    newRow->setAttribute(Qt::WA_StyledBackground);
    newRow->setStyleSheet(QStringLiteral("#newActionRow { background: %1; border-radius: 8px; }")
                              .arg(CaptureStyle::rgba(NamedColor::secondary(), 0.15)));
    auto *row = new QHBoxLayout(newRow);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    m_stateMenu = new QToolButton(newRow);
    m_stateMenu->setObjectName(QStringLiteral("newActionState"));
    m_stateMenu->setAccessibleName(L::Common::state());
    m_stateMenu->setPopupMode(QToolButton::InstantPopup);
    // Parented to the button because setMenu does not take ownership.
    auto *menu = new QMenu(m_stateMenu);
    for (const QString &state : actionStates()) {
        const GTDStateStyle style = GTDStateStyle::forState(state);
        QAction *action = menu->addAction(QIcon(SymbolIcon::pixmap(style.icon, style.color(theme), 14)),
                                          GTDStateStyle::localizedStateName(state));
        action->setData(state);
        // The state is captured by value: the loop variable refers into a temporary list that is
        // gone when the menu is used.
        connect(action, &QAction::triggered, this, [this, state] { setNewTaskState(state); });
    }
    m_stateMenu->setMenu(menu);
    row->addWidget(m_stateMenu);
    m_newTask = new QLineEdit(newRow);
    m_newTask->setObjectName(QStringLiteral("newActionTitle"));
    m_newTask->setAccessibleName(L::Placeholder::addTask());
    m_newTask->setPlaceholderText(L::Placeholder::addTask());
    m_newTask->setFrame(false);
    m_newTask->setStyleSheet(QStringLiteral("background: transparent;"));
    connect(m_newTask, &QLineEdit::textChanged, this, &BuildProjectSheet::refresh);
    // Return in this field adds the action, as the button does. keyPressEvent keeps the same key
    // press from going on to the dialog.
    connect(m_newTask, &QLineEdit::returnPressed, this, &BuildProjectSheet::addTask);
    row->addWidget(m_newTask, 1);
    m_add = new QToolButton(newRow);
    m_add->setObjectName(QStringLiteral("newActionAdd"));
    m_add->setAccessibleName(L::Common::add());
    m_add->setAutoRaise(true);
    connect(m_add, &QToolButton::clicked, this, &BuildProjectSheet::addTask);
    row->addWidget(m_add);
    return newRow;
}

void BuildProjectSheet::buildFooter(QVBoxLayout *stack, const Theme &theme)
{
    QHBoxLayout *footer = Sheet::addFooterRow(stack);
    // Readable on the theme the sheet shows in, and again after a change.
    m_footerHint = new ReadableLabel(L::Capture::addNextActionHint(), theme.statusDueSoon(), this);
    m_footerHint->setObjectName(QStringLiteral("footerHint"));
    m_footerHint->setFont(TextStyle::caption());
    footer->addWidget(m_footerHint);
    m_error = CaptureStyle::errorLine(QStringLiteral("buildError"), this);
    footer->addWidget(m_error, 1);
    footer->addStretch(0);
    m_build = new QPushButton(L::Capture::buildProject(), this);
    m_build->setObjectName(QStringLiteral("buildButton"));
    // Plain Return adds an action or does nothing, so building from the keyboard takes
    // Ctrl+Return.
    m_build->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    connect(m_build, &QPushButton::clicked, this, &BuildProjectSheet::buildProject);
    QPushButton *cancel = makeCancel(QStringLiteral("cancelButton"), [this] { return m_building; });
    Sheet::placeButtons(footer, cancel, {m_build});
}

// The raw state codes in menu order. They are stored with the action and sent to the server, while
// the menu shows their localized names.
QStringList BuildProjectSheet::actionStates()
{
    return {QStringLiteral("TODO"), QStringLiteral("CALL"), QStringLiteral("EMAIL"), QStringLiteral("WAITING"),
            QStringLiteral("SOMEDAY")};
}

void BuildProjectSheet::loadAreas()
{
    // The sheet may be closed before the answer comes, so the work holds a QPointer and touches
    // the widgets only back on the main thread, after checking it.
    runInBackground([guard = QPointer<BuildProjectSheet>(this)] {
        const auto rows = CachedHalvornClient::configAreas(false);
        runOnMain(guard, [guard, rows] {
            if (!guard)
                return;
            // Without an answer m_areas keeps what it had, but the box is still rebuilt and
            // areasLoaded still sent, so a listener hears of the end either way.
            if (rows) {
                QList<GTDAreaRef> areas;
                for (const QJsonValue &row : *rows)
                    areas.append(GTDAreaRef::fromJson(row.toObject()));
                guard->m_areas = GTDAreaRef::sorted(areas);
            }
            guard->rebuildAreas();
            Q_EMIT guard->areasLoaded();
        });
    });
}

void BuildProjectSheet::rebuildAreas()
{
    m_areaMenu->clear();
    // A task without an area stays where it is unless an area is chosen.
    m_areaMenu->addItem(L::Nav::inbox(), QString());
    for (const GTDAreaRef &area : m_areas)
        m_areaMenu->addItem(area.label(QStringLiteral("  ")), area.id);
    // Finds the entry by id, not by label. An empty m_areaId matches the inbox entry.
    int index = m_areaMenu->findData(m_areaId);
    // An area that is not in the list, as before the load, gets an entry of its own labelled with
    // its id, so the selection is not lost. With "work" and no areas yet, the inbox is index 0 and
    // "work" becomes index 1; once loaded, the same id finds the properly labelled entry.
    if (index < 0) {
        m_areaMenu->addItem(m_areaId, m_areaId);
        index = m_areaMenu->count() - 1;
    }
    m_areaMenu->setCurrentIndex(index);
}

void BuildProjectSheet::setNewTaskState(const QString &state)
{
    m_newTaskState = state;
    refresh();
}

void BuildProjectSheet::addTask()
{
    const QString title = m_newTask->text();
    // Needed although the add button is disabled for an empty title, since Return in the field
    // also leads here.
    if (title.isEmpty())
        return;
    m_actions.append({title, m_newTaskState});
    // The key is made once, when the action is added, and stays with it, so that a repeated build
    // sends this action under the same key.
    m_actionKeys.append(HalvornWriteScope::newKey());
    m_newTask->clear();
    m_newTaskState = QStringLiteral("TODO");
    rebuildActions();
    // Focus returns to the field so that several actions can be typed in a row.
    m_newTask->setFocus();
}

void BuildProjectSheet::rebuildActions()
{
    // takeAt only detaches the layout item. The row widget belongs to m_content and would stay on
    // the form if it were not deleted as well.
    while (QLayoutItem *item = m_actionRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const Theme &theme = ThemeAwareView::themeFor(this);
    for (int i = 0; i < m_actions.size(); ++i) {
        auto *row = new QWidget(m_content);
        row->setObjectName(QStringLiteral("action:%1").arg(i));
        row->setAttribute(Qt::WA_StyledBackground);
        // The colon in the object name is escaped because a style sheet would otherwise read what
        // follows it as a pseudo-state.
        row->setStyleSheet(QStringLiteral("#action\\:%1 { background: %2; border-radius: 6px; }")
                               .arg(i)
                               .arg(CaptureStyle::rgba(NamedColor::secondary(), 0.045)));
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(12, 8, 12, 8);
        layout->setSpacing(8);
        const GTDStateStyle style = GTDStateStyle::forState(m_actions.at(i).second);
        layout->addWidget(CaptureStyle::symbol(style.icon, style.color(theme), 12, row));
        auto *label = new QLabel(m_actions.at(i).first, row);
        label->setFont(TextStyle::body());
        layout->addWidget(label, 1);
        auto *remove = new QToolButton(row);
        remove->setObjectName(QStringLiteral("removeAction"));
        remove->setAccessibleName(L::Common::delete_());
        remove->setAutoRaise(true);
        remove->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("xmark.circle"), NamedColor::secondary(), 14)));
        // The index captured here stays right because each change to m_actions is followed by a
        // rebuild that makes new rows. With rows 0, 1 and 2, removing 1 turns the old row 2 into a
        // new row 1.
        connect(remove, &QToolButton::clicked, this, [this, i] {
            if (m_building || i >= m_actions.size())
                return;
            m_actions.removeAt(i);
            // Must go with the line above, or the later actions would be sent under their
            // neighbours' keys.
            m_actionKeys.removeAt(i);
            rebuildActions();
        });
        layout->addWidget(remove);
        m_actionRows->addWidget(row);
    }
    refresh();
}

// Derives what the form shows from the current fields and lists. It changes none of that data, so
// it can be called after any edit.
void BuildProjectSheet::refresh()
{
    const Theme &theme = ThemeAwareView::themeFor(this);
    const qsizetype count = m_actions.size();
    // Only 1 takes the singular word; 0 and 2 both take the plural.
    m_count->setText(QString::number(count) + QLatin1Char(' ') + (count == 1 ? L::Tasks::task() : L::Tasks::tasks()));
    m_hintRow->setVisible(count == 0);
    // The hint gives way to an error. isHidden is asked because it reflects an explicit hide,
    // whereas isVisible would be false for as long as the sheet itself is not shown.
    m_footerHint->setVisible(count == 0 && m_error->isHidden());
    const GTDStateStyle style = GTDStateStyle::forState(m_newTaskState);
    m_stateMenu->setIcon(QIcon(SymbolIcon::pixmap(style.icon, style.color(theme), 14)));
    m_stateMenu->setToolTip(GTDStateStyle::localizedStateName(m_newTaskState));
    m_stateMenu->setProperty("state", m_newTaskState);
    m_stateMenu->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 6px; padding: 6px 8px; }")
                                   .arg(CaptureStyle::rgba(style.color(theme), 0.15)));
    const bool hasTitle = !m_newTask->text().isEmpty();
    m_add->setEnabled(hasTitle);
    m_add->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("plus.circle.fill"),
                                            hasTitle ? theme.statusSuccess() : NamedColor::secondary(), 18)));
    // The same three conditions guard the start of buildProject; change them together.
    m_build->setEnabled(!m_building && !m_name->text().isEmpty() && count > 0);
}

void BuildProjectSheet::buildProject()
{
    if (m_building || m_name->text().isEmpty() || m_actions.isEmpty())
        return;
    // Set before refresh, which reads it to disable the build button.
    m_building = true;
    m_content->setEnabled(false);
    m_error->hide();
    refresh();
    // The background work gets copies, since it must not read widgets or members that belong to
    // the main thread.
    const QString taskId = m_taskId;
    const QString name = CaptureText::foldedTitle(m_name->text());
    const QString outcome = m_outcome->text();
    const QString area = m_areaId;
    const QList<QPair<QString, QString>> actions = m_actions;
    const QStringList actionKeys = m_actionKeys;
    // Build Project pressed again after a time-out repeats the requests,
    // which halvornd answers with their first outcome: no action twice.
    const QString key = HalvornWriteScope::keyOf(this);
    runInBackground([guard = QPointer<BuildProjectSheet>(this), taskId, name, outcome, area, actions, actionKeys, key] {
        HalvornWriteScope scope(key);
        auto gtdQuery = [](const char *cmd, const QJsonObject &params) {
            return HalvornClient::query(QStringLiteral("gtd"), QLatin1String(cmd), params);
        };
        // The task becomes the project first; its next actions are only
        // created under a task that really is a project.
        bool converted = gtdQuery("update", QJsonObject{{QStringLiteral("task_id"), taskId},
                                                        {QStringLiteral("title"), name},
                                                        {QStringLiteral("state"), QStringLiteral("PROJECT")}})
                             .has_value();
        if (converted && !outcome.isEmpty())
            gtdQuery("update", QJsonObject{{QStringLiteral("task_id"), taskId},
                                           {QStringLiteral("props"), QJsonObject{{QStringLiteral("OUTCOME"), outcome}}}});
        // An empty area is the inbox entry, so no move is requested.
        if (converted && !area.isEmpty())
            gtdQuery("refile_to_area", QJsonObject{{QStringLiteral("task_id"), taskId}, {QStringLiteral("area_id"), area}});
        // Taken before the loop to cover the requests on the project itself. The loop adds each
        // action's own result, and once true it stays true.
        bool unanswered = scope.unanswered();
        QList<QPair<QString, QString>> left;
        QStringList leftKeys;
        // Runs even when the conversion failed: nothing is created then, and all actions land in
        // `left` with their keys, in order. If the conversion worked and only the second of three
        // actions failed, `left` holds just that one and the next try does not send the other two.
        for (qsizetype i = 0; i < actions.size(); ++i) {
            const auto &action = actions.at(i);
            bool created = false;
            if (converted) {
                // Each action's requests under its own key: the ids do not
                // depend on which actions the try before already created.
                HalvornWriteScope each(actionKeys.at(i));
                created = GTDOps::shared()
                              .createTask(CaptureText::foldedTitle(action.first), action.second,
                                          area.isEmpty() ? std::nullopt : std::optional<QString>(area), taskId)
                              .has_value();
                unanswered = unanswered || each.unanswered();
            }
            if (!created) {
                left.append(action);
                leftKeys.append(actionKeys.at(i));
            }
        }
        runOnMain(guard, [guard, converted, left, leftKeys, unanswered] {
            if (!guard)
                return;
            BuildProjectSheet *self = guard.data();
            // Cleared before rebuildActions below, whose refresh would otherwise leave the build
            // button disabled.
            self->m_building = false;
            self->m_content->setEnabled(true);
            // Posted even if some actions failed, because the task has already become a project
            // and other views must reload it.
            if (converted)
                NotificationCenter::instance().post(gtdDataDidChange);
            if (!converted || !left.isEmpty()) {
                // Both lists are replaced together, so the rows left on the form keep the keys
                // they were first sent under.
                self->m_actions = left;
                self->m_actionKeys = leftKeys;
                // Not answered is not refused: halvornd may still make it.
                if (unanswered)
                    self->m_error->setText(L::ContextMenu::writeUnansweredMessage());
                else
                    self->m_error->setText(converted ? L::Capture::taskNotCreated() : L::Capture::projectNotCreated());
                self->m_error->show();
                self->rebuildActions();
                Q_EMIT self->buildFinished(false);
                return;
            }
            HalvornWriteScope::actionSucceeded(self);
            Q_EMIT self->buildFinished(true);
            // The callback is optional and runs before the sheet closes.
            if (self->m_onSave)
                self->m_onSave();
            self->accept();
        });
    });
}

void BuildProjectSheet::keyPressEvent(QKeyEvent *event)
{
    // Return belongs to the fields; Escape is Cancel (refused while the
    // project is being built, as the button is).
    if (event->key() == Qt::Key_Escape) {
        // Accepted even while building, so that the key goes no further than this sheet.
        event->accept();
        if (!m_building)
            reject();
        return;
    }
    // QLineEdit emits returnPressed and then lets the key travel on to its parents. QDialog would
    // answer it by pressing its default button, so it is stopped here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

#include "moc_BuildProjectSheet.cpp"
