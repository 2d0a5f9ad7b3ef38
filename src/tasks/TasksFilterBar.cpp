/*
 * Builds the bar above the task list: a search field, a wrapping row of filter controls that can
 * be dragged into another order, and a refresh button. User input goes to the controller, whose
 * signals come back to refresh() or refreshViewMode(), so the faces and menus show the
 * controller's state and not a copy kept here. Dragging runs through the bar: a control announces
 * itself as dragged, the control it enters reports that, and the bar reorders, places and stores
 * the row at once. The controls must all exist before the first placing or refresh, as both look
 * them up without a check.
 */
#include "tasks/TasksFilterBar.h"

#include "kit/Contrast.h"

#include "base/L.h"
#include "kit/GTDStateStyle.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "tasks/FilterBarRowLayout.h"
#include "tasks/TasksController.h"
#include "tasks/TasksViewModeText.h"
#include "tasks/TasksViewModel.h"
#include "tasks/ToolbarOrder.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {
// Marks a drag as coming from one of these controls; dragEnterEvent turns away drags without it.
constexpr const char *toolbarItemMime = "application/x-tarsel-toolbar-item";

QColor barAlpha(QColor color, double opacity)
{
    color.setAlphaF(opacity);
    return color;
}

QColor teal()
{
    return QColor(48, 176, 199);
}

// Flushed line by line so the text shows at once, even when stdout goes to a pipe or file and is
// buffered.
void printLine(const QString &line)
{
    std::fputs(line.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(TextStyle::scaled(12, QFont::Medium));
    label->setForegroundRole(QPalette::PlaceholderText);
    // Lets presses on the caption reach the control beneath, so a drag can start on the text too.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}
} // namespace

// A control comes in two kinds. With child widgets it frames a menu; without them it paints its
// own symbol and text from setFace and is pressed like a button.
FilterBarControl::FilterBarControl(FilterToolbarItem item, TasksFilterBar *bar)
    : QFrame(bar)
    , m_item(item)
    , m_bar(bar)
{
    // Names the widget after the item's raw value, the same text a drag carries.
    setObjectName(QStringLiteral("filter:") + FilterToolbarItems::rawValue(item));
    setAcceptDrops(true);
    setCursor(Qt::PointingHandCursor);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(12, 6, 12, 6);
    m_layout->setSpacing(6);
}

void FilterBarControl::addWidget(QWidget *widget)
{
    m_layout->addWidget(widget);
}

void FilterBarControl::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    // A button face takes the keys as a push button does.
    setFocusPolicy(m_action ? Qt::StrongFocus : Qt::NoFocus);
}

// The widget Tab should stop at: the control itself when it has an action, else the first child
// that takes Tab focus, which passes over captions and glyphs. It gives null when there is none,
// and tabOrder leaves such a control out.
QWidget *FilterBarControl::keyTarget() const
{
    if (m_action)
        return const_cast<FilterBarControl *>(this);
    for (int i = 0; i < m_layout->count(); ++i) {
        QWidget *widget = m_layout->itemAt(i)->widget();
        if (widget && widget->focusPolicy() & Qt::TabFocus)
            return widget;
    }
    return nullptr;
}

void FilterBarControl::keyPressEvent(QKeyEvent *event)
{
    const bool press = event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The keypad's Enter arrives with the keypad modifier, so that one is allowed. With any other
    // modifier, such as Ctrl+Return, the key goes on to the base class and stays free for
    // shortcuts.
    if (m_action && press && !(event->modifiers() & ~Qt::KeypadModifier)) {
        m_action();
        event->accept();
        return;
    }
    QFrame::keyPressEvent(event);
}

// The text is painted rather than held in a label, so it must be given as the accessible name too.
// The size hint depends on symbol and text, hence the new geometry as well as the repaint.
void FilterBarControl::setFace(const QString &symbol, const QString &text, const QColor &tint, const QColor &foreground)
{
    m_symbol = symbol;
    m_text = text;
    m_tint = tint;
    m_foreground = foreground;
    setAccessibleName(text);
    updateGeometry();
    update();
}

QSize FilterBarControl::sizeHint() const
{
    // With child widgets the layout knows the size; the sum below is for painted faces.
    if (m_layout->count() > 0)
        return QFrame::sizeHint();
    const QFontMetrics metrics(TextStyle::scaled(13, QFont::Medium));
    const int glyph = m_symbol.isEmpty() ? 0 : 14 + 6;
    // Must agree with paintEvent in font and spacing. A symbol with a text 40 wide gives 12 + 20 +
    // 40 + 12 = 84; painting then starts the text at 32 and leaves it 84 - 32 - 8 = 44, enough for
    // the 40.
    return QSize(12 + glyph + metrics.horizontalAdvance(m_text) + 12, qMax(metrics.height(), 14) + 16);
}

// Paints in layers: the background, the tint over it, the outline of a dragged control, then
// symbol and text. A control with child widgets stops after the outline, since the children paint
// themselves.
void FilterBarControl::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    const Theme &theme = ThemeAwareView::themeFor(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(Qt::NoPen);
    p.setBrush(theme.backgroundSecondary());
    p.drawRoundedRect(box, 8, 8);
    // An inactive face passes a transparent colour, which is valid but has alpha 0, so both tests
    // are needed to tell that there is no tint.
    if (m_tint.isValid() && m_tint.alpha() > 0) {
        p.setBrush(m_tint);
        p.drawRoundedRect(box, 8, 8);
    }
    if (m_bar->draggedItem() == m_item) {
        p.setPen(QPen(theme.accent(), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 8, 8);
    }
    if (m_layout->count() > 0)
        return;
    int x = 12;
    // The tint is see-through, so the text's contrast has to be measured against the tint laid
    // over the background, not against either colour alone.
    QColor surface = theme.backgroundSecondary();
    if (m_tint.isValid() && m_tint.alpha() > 0)
        surface = Contrast::over(m_tint, surface);
    // The face's colour as text on its box: the grey and the tints' colours
    // darkened (or lightened) until they read.
    const QColor fg = Contrast::readable(m_foreground.isValid() ? m_foreground : theme.textSecondary(), surface);
    if (!m_symbol.isEmpty()) {
        p.drawPixmap(QRect(x, (height() - 14) / 2, 14, 14), SymbolIcon::pixmap(m_symbol, fg, 14, devicePixelRatioF()));
        x += 14 + 6;
    }
    p.setFont(TextStyle::scaled(13, QFont::Medium));
    p.setPen(fg);
    p.drawText(QRect(x, 0, width() - x - 8, height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

// A press only records where it began. Whether it becomes a click or a drag is settled by the move
// and release handlers.
void FilterBarControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressPos = event->position().toPoint();
        m_pressed = true;
    }
    QFrame::mousePressEvent(event);
}

void FilterBarControl::mouseMoveEvent(QMouseEvent *event)
{
    // The distance is the sum of both axes. With a start distance of 10, a move of 6 and 3 is
    // still a click, while 6 and 4 starts a drag.
    if (!m_pressed || (event->position().toPoint() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    // Cleared before the drag starts, so a release that follows does not count as a click and run
    // the action.
    m_pressed = false;
    m_bar->setDraggedItem(m_item);
    auto *data = new QMimeData;
    data->setText(FilterToolbarItems::rawValue(m_item));
    data->setData(QLatin1String(toolbarItemMime), FilterToolbarItems::rawValue(m_item).toUtf8());
    auto *drag = new QDrag(this);
    // The drag owns the data from here on, so it is not deleted in this function.
    drag->setMimeData(data);
    drag->setPixmap(grab());
    drag->setHotSpot(m_pressPos);
    // exec runs its own event loop until the drag ends, and the bar may be destroyed meanwhile.
    // After it, only this guarded pointer is used and no member of the control.
    QPointer<TasksFilterBar> bar(m_bar);
    drag->exec(Qt::MoveAction);
    // A drag that ends anywhere leaves no outline behind.
    if (bar)
        bar->setDraggedItem(std::nullopt);
}

// A click needs a press that did not turn into a drag and a release inside the control; sliding
// off before letting go cancels it.
void FilterBarControl::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed && rect().contains(event->position().toPoint());
    m_pressed = false;
    QFrame::mouseReleaseEvent(event);
    // The action comes last, after the state is reset and the base class has run, so nothing here
    // depends on what it changes.
    if (click && m_action)
        m_action();
}

void FilterBarControl::dragEnterEvent(QDragEnterEvent *event)
{
    // Only the bar's own controls reorder it.
    if (!event->source() || !event->mimeData()->hasFormat(QLatin1String(toolbarItemMime))) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    // The reordering happens here, on entering, so the row shifts under the pointer while the drag
    // is still going on.
    m_bar->dragEntered(m_item);
}

// Needs no check of its own: moves come to a control after it has accepted the enter event.
void FilterBarControl::dragMoveEvent(QDragMoveEvent *event)
{
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

// Only ends the drag. The new order was already placed and stored by the bar's dragEntered.
void FilterBarControl::dropEvent(QDropEvent *event)
{
    event->setDropAction(Qt::MoveAction);
    event->accept();
    m_bar->setDraggedItem(std::nullopt);
}

// Starts with the built-in order; a stored one comes in with loadToolbarOrder, which is not called
// here.
TasksFilterBar::TasksFilterBar(TasksController *controller, QWidget *parent)
    : QFrame(parent)
    , m_controller(controller)
    , m_order(FilterToolbarItems::allCases())
{
    setObjectName(QStringLiteral("tasksFilterBar"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);

    auto *searchRow = new QFrame(this);
    searchRow->setObjectName(QStringLiteral("tasksSearchRow"));
    auto *searchLayout = new QHBoxLayout(searchRow);
    searchLayout->setContentsMargins(10, 6, 10, 6);
    auto *glass = new QLabel(searchRow);
    glass->setPixmap(SymbolIcon::pixmap(QStringLiteral("magnifyingglass"), NamedColor::secondary(), 14, devicePixelRatioF()));
    searchLayout->addWidget(glass);
    m_search = new QLineEdit(searchRow);
    m_search->setObjectName(QStringLiteral("tasksSearch"));
    m_search->setPlaceholderText(L::text(QStringLiteral("tasks.search")));
    m_search->setAccessibleName(L::text(QStringLiteral("tasks.search")));
    m_search->setFrame(false);
    m_search->setFont(TextStyle::scaled(14));
    searchLayout->addWidget(m_search, 1);
    m_clearSearch = new QToolButton(searchRow);
    m_clearSearch->setObjectName(QStringLiteral("tasksSearchClear"));
    m_clearSearch->setAutoRaise(true);
    m_clearSearch->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("xmark.circle.fill"), NamedColor::secondary(), 14)));
    m_clearSearch->setAccessibleName(L::text(QStringLiteral("tasks.clearSelection")));
    m_clearSearch->setVisible(false);
    searchLayout->addWidget(m_clearSearch);
    layout->addWidget(searchRow);
    // Runs for typing and for the clear button alike, since clearing the field changes its text.
    // The button therefore needs no handler of its own to reset the search.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clearSearch->setVisible(!text.isEmpty());
        m_controller->setSearchText(text);
    });
    connect(m_clearSearch, &QToolButton::clicked, m_search, &QLineEdit::clear);

    auto *controls = new QWidget(this);
    auto *controlsLine = new QHBoxLayout(controls);
    controlsLine->setContentsMargins(0, 0, 0, 0);
    controlsLine->setSpacing(12);
    auto *flow = new QWidget(controls);
    m_controlsRow = new FilterBarRowLayout(12, flow);
    // Makes one control for each item, whatever the order. A new item needs a case in makeControl
    // and, if it paints its face, a setFace call in a refresh.
    for (FilterToolbarItem item : FilterToolbarItems::allCases()) {
        FilterBarControl *control = makeControl(item);
        control->setParent(flow);
        m_controls.insert(item, control);
        m_controlsRow->addWidget(control);
    }
    // Aligned to the top, as is the refresh button, so the button stays beside the first line when
    // the controls wrap onto more.
    controlsLine->addWidget(flow, 1, Qt::AlignTop);
    // Kept outside the wrapping row, so it is neither dragged nor part of the stored order.
    auto *reload = m_refresh = new QToolButton(controls);
    reload->setObjectName(QStringLiteral("tasksRefresh"));
    reload->setAutoRaise(true);
    reload->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("arrow.clockwise"), NamedColor::secondary(), 14)));
    reload->setText(L::text(QStringLiteral("tasks.refresh")));
    reload->setToolTip(L::text(QStringLiteral("tasks.refresh")));
    reload->setAccessibleName(L::text(QStringLiteral("tasks.refresh")));
    connect(reload, &QToolButton::clicked, m_controller->viewModel(), &TasksViewModel::loadData);
    controlsLine->addWidget(reload, 0, Qt::AlignTop);
    layout->addWidget(controls);
    placeControls();
    // Tab follows the controls as they read, line by line, each time they
    // are placed anew.
    connect(m_controlsRow, &FilterBarRowLayout::placed, this, [this] {
        // While the order stays the same, the Tab chain changes only with the number of controls
        // on the first line, which decides where the refresh button comes. A resize that leaves
        // that number alone is skipped.
        if (m_controlsRow->firstLineCount() != m_tabFirstLine) {
            m_tabFirstLine = m_controlsRow->firstLineCount();
            applyTabOrder();
        }
    });

    connect(m_controller, &TasksController::filterChanged, this, &TasksFilterBar::refresh);
    connect(m_controller, &TasksController::listChanged, this, &TasksFilterBar::refresh);
    // A switch between the list and the board changes only the view-mode
    // control: the menus are not made again (the areas menu holds every area).
    connect(m_controller, &TasksController::viewModeChanged, this, &TasksFilterBar::refreshViewMode);
    refresh();
}

// Menus listen to activated, which Qt sends for a user's choice and not for an index set in code.
// That is why refresh can set the indexes without the filter being written back to the controller.
FilterBarControl *TasksFilterBar::makeControl(FilterToolbarItem item)
{
    auto *control = new FilterBarControl(item, this);
    TasksController *c = m_controller;
    switch (item) {
    case FilterToolbarItem::state: {
        control->addWidget(caption(L::text(QStringLiteral("tasks.filter.state")), control));
        m_stateMenu = new QComboBox(control);
        m_stateMenu->setObjectName(QStringLiteral("stateFilterMenu"));
        m_stateMenu->setAccessibleName(L::text(QStringLiteral("tasks.filter.state")));
        m_stateMenu->setMinimumWidth(90);
        // Each entry shows a translated name but carries the raw state as its data; the handler
        // sends the data, so the filter does not depend on the language.
        for (const QString &state : {QStringLiteral("All"), QStringLiteral("NEXT"), QStringLiteral("TODO"),
                                     QStringLiteral("WAITING"), QStringLiteral("SOMEDAY"), QStringLiteral("DONE")})
            m_stateMenu->addItem(state == QLatin1String("All") ? L::text(QStringLiteral("tasks.filter.all"))
                                                               : GTDStateStyle::localizedStateName(state),
                                 state);
        control->addWidget(m_stateMenu);
        connect(m_stateMenu, &QComboBox::activated, this,
                [this, c](int index) { c->setStateFilter(m_stateMenu->itemData(index).toString()); });
        break;
    }
    case FilterToolbarItem::area: {
        control->addWidget(caption(L::text(QStringLiteral("tasks.filter.area")), control));
        // Left empty here: the areas come from the view model, and refresh fills them in.
        m_areaMenu = new QComboBox(control);
        m_areaMenu->setObjectName(QStringLiteral("areaFilterMenu"));
        m_areaMenu->setAccessibleName(L::text(QStringLiteral("tasks.filter.area")));
        m_areaMenu->setMinimumWidth(120);
        control->addWidget(m_areaMenu);
        connect(m_areaMenu, &QComboBox::activated, this,
                [this, c](int index) { c->setAreaFilter(m_areaMenu->itemData(index).toString()); });
        break;
    }
    case FilterToolbarItem::sort: {
        auto *glyph = new QLabel(control);
        glyph->setPixmap(SymbolIcon::pixmap(QStringLiteral("arrow.up.arrow.down"), NamedColor::secondary(), 12, devicePixelRatioF()));
        glyph->setAttribute(Qt::WA_TransparentForMouseEvents);
        control->addWidget(glyph);
        control->addWidget(caption(L::text(QStringLiteral("tasks.sort")), control));
        m_sortMenu = new QComboBox(control);
        m_sortMenu->setObjectName(QStringLiteral("sortMenu"));
        m_sortMenu->setAccessibleName(L::text(QStringLiteral("tasks.sort")));
        m_sortMenu->setMinimumWidth(80);
        for (TaskSortOption option : TaskSortOptions::allCases())
            m_sortMenu->addItem(TaskSortOptions::label(option), TaskSortOptions::rawValue(option));
        control->addWidget(m_sortMenu);
        connect(m_sortMenu, &QComboBox::activated, this, [this, c](int index) {
            // Data that matches no sort option is ignored and the sorting stays as it is.
            if (const auto option = TaskSortOptions::fromRaw(m_sortMenu->itemData(index).toString()))
                c->setSortBy(*option);
        });
        break;
    }
    case FilterToolbarItem::focus:
        // The filter is read at the moment of the click, so the toggle starts from the
        // controller's present value even if something else changed it.
        control->setAction([c] { c->setFocusFilter(!c->filter().focusFilter); });
        break;
    case FilterToolbarItem::today:
        control->setAction([c] { c->setTodayFilter(!c->filter().todayFilter); });
        break;
    case FilterToolbarItem::expand:
        control->setAction([c] { c->toggleAllGroups(); });
        break;
    case FilterToolbarItem::viewMode:
        control->setAction([c] {
            c->setViewMode(c->viewMode() == TasksViewMode::list ? TasksViewMode::kanban : TasksViewMode::list);
        });
        break;
    }
    return control;
}

// Must run after each change of m_order. It sets the Tab order itself, because the handler for the
// row's placed signal acts only when the first line's count differs.
void TasksFilterBar::placeControls()
{
    QList<QWidget *> widgets;
    for (FilterToolbarItem item : std::as_const(m_order))
        widgets.append(m_controls.value(item));
    m_controlsRow->reorder(widgets);
    applyTabOrder();
}

// Lists the Tab stops in reading order. With seven controls and four on the first line: search,
// clear button, controls 0 to 3, refresh, controls 4 to 6.
QList<QWidget *> TasksFilterBar::tabOrder() const
{
    // The refresh button stands at the right of the controls' first line.
    QList<QWidget *> order{m_search, m_clearSearch};
    const int firstLine = m_controlsRow->firstLineCount();
    for (qsizetype i = 0; i < m_order.size(); ++i) {
        if (i == firstLine)
            order.append(m_refresh);
        if (QWidget *target = m_controls.value(m_order.at(i))->keyTarget())
            order.append(target);
    }
    // When all controls fit on one line, the count equals their number and the loop never reaches
    // it, so the button is added at the end.
    if (!order.contains(m_refresh))
        order.append(m_refresh);
    return order;
}

void TasksFilterBar::applyTabOrder()
{
    const QList<QWidget *> order = tabOrder();
    // Qt links two widgets at a time, so the chain is built pair by pair from the front: for A, B,
    // C first A to B, then B to C. Another sequence could break links already made.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order.at(i - 1), order.at(i));
    Q_EMIT tabOrderChanged();
}

// Brings menus and faces in line with the controller. It runs at the end of the constructor and
// after each filter or list change, so it must stay cheap and must not set filters itself.
void TasksFilterBar::refresh()
{
    const TaskFilterState &f = m_controller->filter();
    const int stateIndex = m_stateMenu->findData(f.stateFilter);
    // findData gives -1 for a state that is not in the menu. Such a state is added under its raw
    // name and stays in the menu, so the next refresh finds it.
    if (stateIndex >= 0) {
        m_stateMenu->setCurrentIndex(stateIndex);
    } else {
        // A state a creator set that the menu does not list.
        m_stateMenu->addItem(f.stateFilter, f.stateFilter);
        m_stateMenu->setCurrentIndex(m_stateMenu->count() - 1);
    }

    const QString areaId = f.areaFilter;
    // Emptying and refilling the box passes through indexes nobody chose; blocking keeps them from
    // listeners. It has to be lifted again below, or the user's choices would go unheard too.
    m_areaMenu->blockSignals(true);
    // Made again only when the areas changed: a refresh follows each
    // keystroke in the filter and each new list, and a large tree has
    // hundreds of areas.
    QStringList areaEntries{L::text(QStringLiteral("tasks.filter.allAreas"))};
    // A flat list of the heading followed by name and id for each area; two areas give five
    // entries. Comparing it catches a renamed area as well as an added, removed or moved one.
    for (const AreaOption &area : m_controller->viewModel()->areas())
        areaEntries << area.name << area.id;
    if (areaEntries != m_areaEntries) {
        m_areaEntries = areaEntries;
        m_areaMenu->clear();
        m_areaMenu->addItem(areaEntries.first(), QStringLiteral("All"));
        // Starts after the heading and steps by pairs: with five entries, i is 1 and then 3,
        // reading the names there and the ids at 2 and 4.
        for (qsizetype i = 1; i + 1 < areaEntries.size(); i += 2)
            m_areaMenu->addItem(areaEntries.at(i), areaEntries.at(i + 1));
    }
    const int areaIndex = m_areaMenu->findData(areaId);
    // An area that is no longer listed shows as the first entry. Only the menu changes; the
    // controller's filter is left alone.
    m_areaMenu->setCurrentIndex(areaIndex >= 0 ? areaIndex : 0);
    m_areaMenu->blockSignals(false);

    m_sortMenu->setCurrentIndex(m_sortMenu->findData(TaskSortOptions::rawValue(f.sortBy)));

    const QColor secondary = NamedColor::secondary();
    const QColor yellow = NamedColor::yellow();
    // An active filter gets a tint and its own colour, an inactive one a transparent tint and
    // grey. Focus also swaps its outlined star for a filled one.
    m_controls.value(FilterToolbarItem::focus)
        ->setFace(f.focusFilter ? QStringLiteral("star.fill") : QStringLiteral("star"), L::text(QStringLiteral("stats.focus")),
                  f.focusFilter ? barAlpha(yellow, 0.2) : QColor(Qt::transparent), f.focusFilter ? yellow : secondary);
    m_controls.value(FilterToolbarItem::today)
        ->setFace(QStringLiteral("calendar"), L::text(QStringLiteral("nav.today")),
                  f.todayFilter ? barAlpha(teal(), 0.2) : QColor(Qt::transparent), f.todayFilter ? teal() : secondary);
    const bool folded = m_controller->allGroupsCollapsed();
    FilterBarControl *expand = m_controls.value(FilterToolbarItem::expand);
    // The face names what a click will do and not the present state: with all groups folded it
    // offers to expand.
    expand->setFace(folded ? QStringLiteral("rectangle.expand.vertical") : QStringLiteral("rectangle.compress.vertical"),
                    L::text(folded ? QStringLiteral("tasks.expand") : QStringLiteral("tasks.collapse")),
                    QColor(Qt::transparent), secondary);
    expand->setToolTip(L::text(folded ? QStringLiteral("tasks.expandAllGroups") : QStringLiteral("tasks.collapseAllGroups")));
    refreshViewMode();
}

// Kept apart from refresh so that switching views touches one control. Here the face names the
// present view, while the tooltip names the one a click leads to.
void TasksFilterBar::refreshViewMode()
{
    const TasksViewMode mode = m_controller->viewMode();
    const QColor accent = ThemeAwareView::themeFor(this).accent();
    FilterBarControl *viewMode = m_controls.value(FilterToolbarItem::viewMode);
    viewMode->setFace(mode == TasksViewMode::list ? QStringLiteral("list.bullet") : QStringLiteral("rectangle.split.3x1"),
                      TasksViewModeText::label(mode), barAlpha(accent, 0.15), accent);
    viewMode->setToolTip(L::text(mode == TasksViewMode::list ? QStringLiteral("tasks.switchToBoardView")
                                                                 : QStringLiteral("tasks.switchToListView")));
}

// Takes the stored order through ToolbarOrder::repair, whose result says which order to use and
// whether to write it back: not at all, at once, or on a later pass of the event loop.
void TasksFilterBar::loadToolbarOrder()
{
    const ToolbarOrder::Loaded loaded = ToolbarOrder::repair(ToolbarOrder::stored());
    // Lines with this mark are held back from the printing; the function prints its own line with
    // the mark at the end.
    for (const QString &line : loaded.log) {
        if (!line.startsWith(QStringLiteral("📊")))
            printLine(line);
    }
    switch (loaded.write) {
    case ToolbarOrder::Write::none:
        m_order = loaded.order;
        placeControls();
        break;
    case ToolbarOrder::Write::now:
        m_order = loaded.order;
        placeControls();
        saveToolbarOrder();
        break;
    case ToolbarOrder::Write::later: {
        // Numbers each postponed write. If two are waiting, the first finds the counter at 2
        // instead of its own 1 and returns, so only the newest order is applied and stored.
        const quint64 generation = ++m_loadGeneration;
        QPointer<TasksFilterBar> self(this);
        const QList<FilterToolbarItem> order = loaded.order;
        // A delay of zero runs once control is back in the event loop, after the present call
        // chain. The order is captured by value because loaded is gone by then.
        QTimer::singleShot(0, this, [self, generation, order] {
            if (!self || generation != self->m_loadGeneration)
                return;
            self->m_order = order;
            self->placeControls();
            self->saveToolbarOrder();
            printLine(QStringLiteral("💾 Saved migrated toolbar order"));
        });
        break;
    }
    }
    printLine(QStringLiteral("📊 Final toolbar order: ") + ToolbarOrder::listText(m_order));
}

// Stores m_order as it stands, so callers must have updated it first.
void TasksFilterBar::saveToolbarOrder()
{
    ToolbarOrder::store(m_order);
}

// Holds which control is being dragged; no value means no drag.
void TasksFilterBar::setDraggedItem(std::optional<FilterToolbarItem> item)
{
    if (m_dragged == item)
        return;
    m_dragged = item;
    // All controls are repainted, as one may have to lose its outline while another gains it; each
    // checks draggedItem when painting.
    for (FilterBarControl *control : std::as_const(m_controls))
        control->update();
}

// Called for each control the pointer enters during a drag. When reorderStep reports no change,
// the row and the stored order are left alone.
void TasksFilterBar::dragEntered(FilterToolbarItem target)
{
    if (!ToolbarOrder::reorderStep(m_order, m_dragged, target))
        return;
    placeControls();
    // Saved at each step, so the order reached so far is kept wherever the drag ends, even outside
    // the bar.
    saveToolbarOrder();
}

#include "moc_TasksFilterBar.cpp"
