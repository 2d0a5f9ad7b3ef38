/*
 * An inline row that captures one task: folded, it is a button; active, it is a title field with
 * an optional state menu and confirm and cancel buttons. Return or confirm runs submit(), which
 * creates the task in the background and comes back to the GUI thread, where success folds the row
 * and failure keeps it open with an error. The flags for active and busy, the chosen state and the
 * field's text are the shared state, and refresh() redraws the controls from them, so it has to
 * follow a change to any of them.
 */
#include "capture/GTDQuickCapture.h"

#include "base/L.h"
#include "capture/CaptureStyle.h"
#include "capture/CaptureText.h"
#include "data/GTDOps.h"
#include "kit/Contrast.h"
#include "data/HalvornWriteScope.h"
#include "kit/GTDStateStyle.h"
#include "kit/NamedColor.h"
#include "kit/ReadableLabel.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/ThemeAwareView.h"
#include "kit/Theme.h"
#include "platform/Dispatch.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

GTDQuickCapture::GTDQuickCapture(Options options, QWidget *parent) : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("GTDQuickCapture"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(12, 8, 12, 8);
    stack->setSpacing(4);
    // The stack sizes itself for the larger of its two pages, so switching between the folded and
    // the editing row does not change its height.
    m_rows = new QStackedWidget(this);
    stack->addWidget(m_rows);

    m_rest = new QToolButton(m_rows);
    m_rest->setObjectName(QStringLiteral("quickCaptureRest"));
    m_rest->setText(m_options.placeholder);
    m_rest->setAccessibleName(m_options.placeholder);
    m_rest->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_rest->setAutoRaise(true);
    connect(m_rest, &QToolButton::clicked, this, &GTDQuickCapture::activate);
    m_rows->addWidget(m_rest);

    auto *editing = new QWidget(m_rows);
    auto *row = new QHBoxLayout(editing);
    row->setContentsMargins(0, 2, 0, 2);
    row->setSpacing(8);
    m_stateMenu = new QToolButton(editing);
    m_stateMenu->setObjectName(QStringLiteral("quickCaptureState"));
    m_stateMenu->setAccessibleName(L::Common::state());
    m_stateMenu->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(m_stateMenu);
    for (const QString &state : menuStates()) {
        QAction *action = menu->addAction(SymbolIcon::icon(stateIcon(state)), state);
        // The state is captured by value because the loop variable is gone by the time the action
        // is triggered.
        connect(action, &QAction::triggered, this, [this, state] { setState(state); });
    }
    m_stateMenu->setMenu(menu);
    // With the selector hidden, tasks are still created with the current m_state.
    m_stateMenu->setVisible(m_options.showStateSelector);
    row->addWidget(m_stateMenu);
    m_field = new QLineEdit(editing);
    m_field->setObjectName(QStringLiteral("quickCaptureField"));
    m_field->setAccessibleName(m_options.placeholder);
    m_field->setPlaceholderText(m_options.placeholder);
    m_field->setFrame(false);
    // Lets the rounded fill drawn by paintEvent() show through the field.
    m_field->setStyleSheet(QStringLiteral("background: transparent;"));
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::textChanged, this, &GTDQuickCapture::refresh);
    connect(m_field, &QLineEdit::returnPressed, this, &GTDQuickCapture::submit);
    row->addWidget(m_field, 1);
    m_confirm = new QToolButton(editing);
    m_confirm->setObjectName(QStringLiteral("quickCaptureConfirm"));
    m_confirm->setAccessibleName(L::Common::add());
    m_confirm->setAutoRaise(true);
    connect(m_confirm, &QToolButton::clicked, this, &GTDQuickCapture::submit);
    row->addWidget(m_confirm);
    m_cancel = new QToolButton(editing);
    m_cancel->setObjectName(QStringLiteral("quickCaptureCancel"));
    m_cancel->setAccessibleName(L::Common::cancel());
    m_cancel->setAutoRaise(true);
    m_cancel->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("xmark.circle"), NamedColor::secondary(), 16)));
    connect(m_cancel, &QToolButton::clicked, this, &GTDQuickCapture::cancel);
    row->addWidget(m_cancel);
    m_rows->addWidget(editing);

    // Red, darkened or lightened until it reads (4.5:1) in either theme.
    m_error = new ReadableLabel(QString(), NamedColor::red(), this);
    m_error->setObjectName(QStringLiteral("quickCaptureError"));
    m_error->setWordWrap(true);
    m_error->setFont(TextStyle::caption());
    m_error->hide();
    stack->addWidget(m_error);
    // Must come last: refresh() uses the buttons, the menu and the field created above.
    refresh();
}

// These keywords serve both as menu text and as the state sent to halvornd, so they cannot be
// translated or reworded here alone.
QStringList GTDQuickCapture::menuStates()
{
    return {QStringLiteral("TODO"), QStringLiteral("CALL"), QStringLiteral("EMAIL"), QStringLiteral("WAITING"),
            QStringLiteral("SOMEDAY")};
}

QString GTDQuickCapture::stateIcon(const QString &state)
{
    // The state table's symbols, but for the menu's own rows: CALL and EMAIL
    // are drawn with their filled glyphs, and the keywords the menu never
    // offers (NEXT, DONE, PROJECT) with the plain circle of any other.
    return GTDStateStyle::stateSymbol(state, {{QLatin1StringView("CALL"), QLatin1StringView("phone.fill")},
                                              {QLatin1StringView("EMAIL"), QLatin1StringView("envelope.fill")},
                                              {QLatin1StringView("NEXT"), QLatin1StringView("circle")},
                                              {QLatin1StringView("DONE"), QLatin1StringView("circle")},
                                              {QLatin1StringView("PROJECT"), QLatin1StringView("circle")}});
}

void GTDQuickCapture::activate()
{
    m_active = true;
    // The editing page has to be showing before its field is given the focus.
    refresh();
    m_field->setFocus();
}

// The choice lasts for one capture: fold() puts the default state back.
void GTDQuickCapture::setState(const QString &state)
{
    m_state = state;
    refresh();
}

void GTDQuickCapture::submit()
{
    const QString title = m_field->text();
    // The confirm button is disabled in these cases, but Return in the field also leads here, so a
    // second press during a write must be stopped.
    if (title.isEmpty() || m_busy)
        return;
    const QString state = m_state;
    std::optional<QString> area;
    std::optional<QString> project;
    // A project takes precedence over an area: with both set, only the project is sent. An id that
    // is present but empty counts as not set.
    if (m_options.projectId && !m_options.projectId->isEmpty())
        project = m_options.projectId;
    else if (m_options.areaId && !m_options.areaId->isEmpty())
        area = m_options.areaId;
    m_busy = true;
    // Read-only, not disabled, while the task is made: a disabled field
    // would pass the keys on to the next control of the window.
    m_field->setReadOnly(true);
    refresh();
    // A retry after a time-out repeats the request, never the task.
    const QString key = HalvornWriteScope::keyOf(this);
    // The worker uses only the copied values; the widget itself is touched again only on the GUI
    // thread, and the guard tells whether it still exists by then.
    runInBackground([this, guard = QPointer<GTDQuickCapture>(this), title, state, area, project, key] {
        std::optional<QString> id;
        bool unanswered = false;
        {
            HalvornWriteScope scope(key);
            id = GTDOps::shared().createTask(CaptureText::foldedTitle(title), state, area, project);
            // Has to be read while the scope is alive, hence the block around the request.
            unanswered = scope.unanswered();
        }
        runOnMain(guard, [guard, this, id, title, state, unanswered] {
            if (!guard)
                return;
            // Busy ends before the signal, so a listener already finds the row ready for another
            // submit or cancel.
            m_busy = false;
            m_field->setReadOnly(false);
            Q_EMIT submitFinished(id.has_value());
            if (!id) {
                // Not created (or, unanswered, not yet): the row stays open
                // with the title for another try.
                m_error->setText(unanswered ? L::Capture::taskUnanswered() : L::Capture::taskNotCreated());
                m_error->show();
                refresh();
                m_field->setFocus();
                return;
            }
            // Ends this action's request key, so that the next title typed here counts as a new
            // request and not as a repeat of this one.
            HalvornWriteScope::actionSucceeded(this);
            Q_EMIT created(*id);
            fold();
            // Runs after the fold, which has cleared the field and reset m_state, so it is given
            // the title and state copied at submit.
            if (m_options.onCapture)
                m_options.onCapture(title, state);
        });
    });
}

void GTDQuickCapture::cancel()
{
    // A request already sent cannot be taken back here, and the title must stay in case it fails.
    if (m_busy)
        return;
    fold();
}

void GTDQuickCapture::fold()
{
    // The field goes out of sight: its keys go to the list the row stands
    // in (else to the folded row itself), not to whatever control of the
    // window comes next.
    const bool hadKeys = m_field->hasFocus();
    // Clearing a non-empty field emits textChanged and so runs refresh() while the row is still
    // active; the call further down draws the folded row.
    m_field->clear();
    m_state = m_options.defaultState;
    m_active = false;
    m_error->hide();
    refresh();
    // The focus was noted before refresh() hid the field, since hiding takes it away. If it was
    // elsewhere, it is left there.
    if (!hadKeys)
        return;
    if (m_options.list && m_options.list->isVisible()) {
        m_options.list->setFocus(Qt::OtherFocusReason);
        return;
    }
    // Without a usable list in the options, the nearest enclosing item view gets the keys.
    for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
        if (auto *list = qobject_cast<QAbstractItemView *>(up)) {
            list->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    m_rest->setFocus(Qt::OtherFocusReason);
}

bool GTDQuickCapture::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        cancel();
        // Escape is consumed even when a running write makes cancel() do nothing; otherwise it
        // would travel on to the parents and could close a surrounding dialog.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void GTDQuickCapture::refresh()
{
    const Theme &theme = ThemeAwareView::themeFor(this);
    // The indexes follow the order in which the constructor added the pages: 0 is the folded
    // button, 1 the editing row.
    m_rows->setCurrentIndex(m_active ? 1 : 0);
    // The placeholder in the theme's secondary grey, as far as it reads on
    // the page.
    m_rest->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; text-align: left; }")
                              .arg(Contrast::readable(theme.textSecondary(), theme.background()).name()));
    m_rest->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("plus.circle"), theme.accent(), 16)));
    const QColor stateColor = theme.stateColor(m_state);
    m_stateMenu->setIcon(QIcon(SymbolIcon::pixmap(stateIcon(m_state), stateColor, 12)));
    m_stateMenu->setText(m_state);
    m_stateMenu->setToolTip(m_state);
    m_stateMenu->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 4px; padding: 4px 6px; }")
                                   .arg(CaptureStyle::rgba(stateColor, 0.15)));
    const bool hasTitle = !m_field->text().isEmpty();
    // While a write runs the button is disabled, though its icon colour still follows the title
    // alone.
    m_confirm->setEnabled(hasTitle && !m_busy);
    m_confirm->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("checkmark.circle.fill"),
                                                hasTitle ? theme.statusSuccess() : NamedColor::secondary(), 16)));
    // The background depends on m_active, which Qt does not watch, so a repaint is requested.
    update();
}

void GTDQuickCapture::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Another theme: the colours are taken again.
    if (event->type() == QEvent::PaletteChange)
        refresh();
}

void GTDQuickCapture::paintEvent(QPaintEvent *)
{
    // Folded, the row has no background of its own.
    if (!m_active)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    QColor fill = NamedColor::secondary();
    fill.setAlphaF(0.15);
    painter.fillPath(path, fill);
}

#include "moc_GTDQuickCapture.cpp"
