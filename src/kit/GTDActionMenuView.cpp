/*
 * Shows the controller's current record and its actions as a column of rows, and turns clicks and
 * keys into those actions. rebuild() reads the controller and replaces the header, the rows and
 * the selected index together, so a row index holds only until the next rebuild. Clicks, row keys
 * and Return all end in runRow(). Keys reach the menu through event(), which claims them ahead of
 * window shortcuts and holds Tab, and then through keyPressEvent(), which lets handleKey() decide.
 */
#include "kit/GTDActionMenuView.h"

#include "kit/ActionMenuController.h"
#include "kit/ActionMenuItem.h"
#include "kit/ActionMenuRows.h"
#include "kit/FontScaleManager.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr qreal actionMenuRadius = 8;

} // namespace

GTDActionMenuView::GTDActionMenuView(ActionMenuController *controller, QWidget *parent)
    : QWidget(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("actionMenu"));
    setAccessibleName(QStringLiteral("action menu"));
    setFixedWidth(menuWidth);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 77));
    shadow->setBlurRadius(20);
    shadow->setOffset(0, 0);
    setGraphicsEffect(shadow);
    // The overlay hands the menu the keys while it is up.
    setFocusPolicy(Qt::StrongFocus);
    // Comes after the layout is made, because rebuild() takes items from it and adds to it.
    rebuild();
}

QString GTDActionMenuView::headerTitle() const
{
    // The label holds the elided text, so a long title comes back shortened here; without rows
    // there is no header and the result is empty.
    return m_header ? m_header->text() : QString();
}

void GTDActionMenuView::rebuild()
{
    // Later, not now: rebuild may run inside a row's own click.
    while (QLayoutItem *item = m_layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Hidden at once because the deletion waits for the event loop, and the old row would
            // stay on screen beside the new ones until then.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands the item over to the caller; deleting it does not delete the widget it
        // held.
        delete item;
    }
    // These pointers refer to widgets now waiting for deletion, so they are dropped before any
    // early return below.
    m_rows.clear();
    m_header = nullptr;
    m_selectedIndex = 0;
    // The guarded pointer turns null when the controller is destroyed, which leaves the menu
    // blank.
    if (!m_controller) {
        adjustSize();
        return;
    }

    ActionMenuController *c = m_controller;
    QString title;
    QList<ActionMenuEntry> entries;
    // A case fills the entries only when both the record and its callbacks are present; otherwise
    // the list stays empty and the branch after the switch handles it. The inbox menu takes its
    // record from the current task but has callbacks of its own.
    switch (c->menuType()) {
    case ActionMenuController::MenuType::task:
        if (c->currentTask() && c->taskCallbacks()) {
            title = c->currentTask()->title;
            entries = ActionMenuRows::task(*c->currentTask(), *c->taskCallbacks());
        }
        break;
    case ActionMenuController::MenuType::project:
        if (c->currentProject() && c->projectCallbacks()) {
            title = c->currentProject()->title;
            entries = ActionMenuRows::project(*c->currentProject(), *c->projectCallbacks());
        }
        break;
    case ActionMenuController::MenuType::area:
        if (c->currentArea() && c->areaCallbacks()) {
            title = c->currentArea()->name;
            entries = ActionMenuRows::area(*c->currentArea(), *c->areaCallbacks());
        }
        break;
    case ActionMenuController::MenuType::inbox:
        if (c->currentTask() && c->inboxCallbacks()) {
            title = c->currentTask()->title;
            entries = ActionMenuRows::inbox(*c->currentTask(), *c->inboxCallbacks());
        }
        break;
    }
    if (entries.isEmpty()) {
        // Keeps a blank panel visible instead of one that shrinks to nothing. The header is still
        // null here, so no band is painted.
        setMinimumHeight(40);
        adjustSize();
        return;
    }
    // Lifts the floor that an earlier empty build may have left.
    setMinimumHeight(0);

    const Theme &theme = ThemeAwareView::themeFor(this);
    m_header = new QLabel(title, this);
    m_header->setObjectName(QStringLiteral("actionMenuHeader"));
    QFont headerFont = m_header->font();
    headerFont.setPixelSize(qRound(FontScaleManager::shared().scaled(11)));
    headerFont.setWeight(QFont::Medium);
    m_header->setFont(headerFont);
    m_header->setContentsMargins(12, 8, 12, 8);
    QPalette palette = m_header->palette();
    palette.setColor(QPalette::WindowText, theme.textSecondary());
    m_header->setPalette(palette);
    // The width available is the menu's less the 12 pixel margin on either side: 220 - 24 = 196.
    // It is measured with the scaled font, so a larger scale shortens the title sooner.
    m_header->setText(QFontMetrics(headerFont).elidedText(title, Qt::ElideRight, menuWidth - 24));
    m_layout->addWidget(m_header);

    for (int index = 0; index < entries.size(); ++index) {
        auto *row = new ActionMenuItem(entries.at(index), index == m_selectedIndex, this);
        // The captured index stays right because the rows are never reordered, only replaced as a
        // whole.
        connect(row, &QAbstractButton::clicked, this, [this, index] { runRow(index); });
        m_layout->addWidget(row);
        m_rows.append(row);
    }
    adjustSize();
}

void GTDActionMenuView::highlight(int index)
{
    if (m_rows.isEmpty())
        return;
    // The highlight stops at the ends and does not wrap: with five rows, -1 becomes 0 and 5
    // becomes 4. The empty case has to return earlier, since clamp needs an upper bound no lower
    // than the first.
    m_selectedIndex = std::clamp(index, 0, int(m_rows.size()) - 1);
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows.at(i)->setSelected(i == m_selectedIndex);
}

void GTDActionMenuView::runRow(int index)
{
    // Also covers Return in a menu without rows, where the selected index is 0 but no row exists.
    if (index < 0 || index >= m_rows.size())
        return;
    // The menu goes first, so what the row opens is not dimmed behind it.
    const std::function<void()> action = m_rows.at(index)->entry().action;
    // The action was copied out first because hiding may lead to a rebuild or to the end of this
    // menu; after this call only the local copy is used, no member.
    if (m_controller)
        m_controller->setShowing(false);
    if (action)
        action();
}

namespace {

// Whether the key is the one a row shows at its right.
bool isRowKey(const QString &shown, const QKeyEvent *event)
{
    // The keypad flag is dropped so that Enter on the keypad counts like the main one.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (shown == QStringLiteral("⌫"))
        return !(mods & ~Qt::ShiftModifier) && (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete);
    if (shown == QStringLiteral("↵"))
        return !(mods & ~Qt::ShiftModifier) && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
    // Compares the typed text, so case matters: a row showing "a" does not answer to Shift+A. The
    // two key glyphs above are also one character long and must be tested before this.
    if (shown.size() == 1)
        return !(mods & ~Qt::ShiftModifier) && event->text() == shown;
    // Longer texts are read as a key combination, and here Shift has to match too. A row without a
    // shortcut gives an empty sequence and matches nothing.
    const QKeySequence sequence(shown);
    return !sequence.isEmpty() && sequence[0] == QKeyCombination(mods, Qt::Key(event->key()));
}

} // namespace

bool GTDActionMenuView::handleKey(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    // Row keys are tried before the menu's own, so a row showing "j" or the Return glyph wins over
    // moving or running the highlight. If two rows show the same key, the upper one runs.
    for (int i = 0; i < m_rows.size(); ++i) {
        if (isRowKey(m_rows.at(i)->entry().shortcut, event)) {
            runRow(i);
            return true;
        }
    }
    // Other keys with Ctrl, Alt or Meta stay the window's (Ctrl+W, Ctrl+Q).
    if (mods & ~Qt::ShiftModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Escape:
        if (m_controller)
            m_controller->setShowing(false);
        return true;
    case Qt::Key_Up:
    case Qt::Key_K:
        // The text check leaves capital K without effect, yet the key is still taken; J below
        // works alike.
        if (event->key() == Qt::Key_Up || event->text() == QStringLiteral("k"))
            highlight(m_selectedIndex - 1);
        return true;
    case Qt::Key_Down:
    case Qt::Key_J:
        if (event->key() == Qt::Key_Down || event->text() == QStringLiteral("j"))
            highlight(m_selectedIndex + 1);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        runRow(m_selectedIndex);
        return true;
    default:
        // Any other key stays in the menu: nothing under it acts.
        return true;
    }
}

bool GTDActionMenuView::event(QEvent *event)
{
    // Tab and Shift+Tab would walk the focus out of the menu and leave it
    // drawn over the dimmed screen with the keys elsewhere: the menu holds
    // them as it holds every other key.
    if (event->type() == QEvent::KeyPress) {
        // QWidget::event() turns Tab into a focus move before keyPressEvent() is called, so it can
        // only be stopped here.
        const auto *key = static_cast<const QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)
            && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            event->accept();
            return true;
        }
    }
    // Keys the menu takes are not window shortcuts while it has the focus.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
        // A key without Ctrl, Alt or Meta is claimed whatever it is; one with them only if a row
        // shows it. So Ctrl+W still reaches the window unless a row has that shortcut.
        bool ours = mods == Qt::NoModifier;
        for (const ActionMenuItem *row : std::as_const(m_rows))
            ours = ours || isRowKey(row->entry().shortcut, key);
        if (ours) {
            // Accepting the override makes Qt deliver the key as an ordinary key press, which then
            // arrives at handleKey().
            key->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void GTDActionMenuView::keyPressEvent(QKeyEvent *event)
{
    if (handleKey(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void GTDActionMenuView::paintEvent(QPaintEvent *)
{
    // The panel's own surface, so it reads over the dimmed screen in either
    // theme; the header band is tinted with the secondary colour.
    const Theme &theme = ThemeAwareView::themeFor(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(rect()), actionMenuRadius, actionMenuRadius);
    // Both fills below are plain rectangles; the clip gives the panel, and the header band at its
    // top, their round corners.
    painter.setClipPath(outline);
    painter.fillRect(rect(), theme.backgroundSecondary());
    if (m_header) {
        QColor band = theme.textSecondary();
        band.setAlphaF(0.15f);
        painter.fillRect(m_header->geometry(), band);
    }
}

#include "moc_GTDActionMenuView.cpp"
