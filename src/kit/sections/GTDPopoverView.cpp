/*
 * Builds the task panel and turns keys and clicks into calls on the store, the selection and
 * TaskActions. Most keys take a detour: keyPressEvent looks up a notification name and posts it,
 * and the handlers set up in observeNotifications run the matching method, so other senders of
 * those names can steer the panel too. The model and the navigation methods share m_selection,
 * whose changes scroll the list. Failed writes come back through callbacks and appear in the
 * status line for a few seconds.
 */
#include "kit/sections/GTDPopoverView.h"

#include "base/L.h"
#include "data/sections/GTDStore.h"
#include "kit/Contrast.h"
#include "kit/FontScaleManager.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "base/AppNotifications.h"
#include "kit/sections/SectionNavigation.h"
#include "kit/sections/SectionsPanelDelegate.h"
#include "kit/sections/SectionsPanelKeys.h"
#include "kit/sections/SectionsPanelModel.h"
#include "kit/sections/SelectionState.h"
#include "kit/sections/TaskActions.h"
#include "platform/NotificationCenter.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A frame without a shape draws nothing; the visible line is its filled background, which is why
// auto-fill is on and the Window colour is set.
QFrame *panelDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::NoFrame);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette p = line->palette();
    QColor c = NamedColor::secondary();
    c.setAlphaF(0.35);
    p.setColor(QPalette::Window, c);
    line->setPalette(p);
    return line;
}

// The panel's coloured texts: `color` made readable (4.5:1) on the
// theme's background, and again whenever the theme changes.
void applyPanelTextColor(QWidget *w, const QColor &color)
{
    const QColor ink = Contrast::readable(color, ThemeAwareView::themeFor(w).background());
    QPalette p = w->palette();
    // Labels draw with WindowText and buttons with ButtonText, so setting all these roles lets one
    // function serve both kinds of widget.
    p.setColor(QPalette::WindowText, ink);
    p.setColor(QPalette::ButtonText, ink);
    p.setColor(QPalette::Text, ink);
    w->setPalette(p);
}

// The wanted colour is captured, not the adjusted one, so repeated theme changes start from the
// same colour and do not drift. With w as the connection's context, the connection ends when w is
// destroyed.
void setPanelTextColor(QWidget *w, const QColor &color)
{
    applyPanelTextColor(w, color);
    QObject::connect(&ThemeManager::shared(), &ThemeManager::currentThemeChanged, w, [w, color] {
        // Queued, so the colour is worked out from the event loop, after the slots that the signal
        // calls directly have run.
        QMetaObject::invokeMethod(w, [w, color] { applyPanelTextColor(w, color); }, Qt::QueuedConnection);
    });
}

// Strips spaces and tabs at both ends; line breaks stay.
QString trimSpacesAndTabs(const QString &text)
{
    // start and end close in on the part to keep. For a space, a tab, "Buy milk" and a space,
    // start stops at 2 and end at 10, leaving 8 characters. In an all-blank text start reaches end
    // and the result is empty.
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

} // namespace

GTDPopoverView::GTDPopoverView(GTDStore *store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_selection(new SelectionState(this))
{
    setObjectName(QStringLiteral("GTDPopoverView"));
    setMinimumSize(360, 400);
    // The list and the tool buttons refuse the keyboard focus, so the panel itself must accept it
    // for keyPressEvent to receive the list keys.
    setFocusPolicy(Qt::StrongFocus);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    layout->addWidget(buildQuickAdd());
    auto *d1 = panelDivider(this);
    auto *d1Row = new QHBoxLayout;
    d1Row->setContentsMargins(12, 0, 12, 0);
    d1Row->addWidget(d1);
    layout->addLayout(d1Row);

    // The model is given m_selection, which therefore has to exist already; the initialiser list
    // creates it.
    m_model = new SectionsPanelModel(store, m_selection, this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("sectionsList"));
    m_list->setAccessibleName(L::App::name());
    m_list->setModel(m_model);
    m_list->setItemDelegate(new SectionsPanelDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // Qt's own selection is switched off because the chosen task is kept in m_selection, which the
    // keys and the mouse both change.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    // Without tracking, the entered signal that drives rowHovered would come only while a mouse
    // button is held.
    m_list->setMouseTracking(true);
    // With uniform sizes Qt would measure one row and use its height for all.
    m_list->setUniformItemSizes(false);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->setContentsMargins(0, 0, 0, 0);
    // The list shows the window's background; only its base is made
    // clear, so every other colour still follows the theme.
    QPalette listPalette = m_list->palette();
    listPalette.setColor(QPalette::Base, Qt::transparent);
    m_list->setPalette(listPalette);
    auto *listRow = new QHBoxLayout;
    listRow->setContentsMargins(12, 8, 4, 8);
    listRow->addWidget(m_list);
    layout->addLayout(listRow, 1);

    auto *d2Row = new QHBoxLayout;
    d2Row->setContentsMargins(12, 0, 12, 0);
    d2Row->addWidget(panelDivider(this));
    layout->addLayout(d2Row);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("statusMessage"));
    m_status->setWordWrap(true);
    m_status->setContentsMargins(12, 6, 12, 0);
    setPanelTextColor(m_status, NamedColor::orange());
    m_status->hide();
    layout->addWidget(m_status);
    m_statusTimer = new QTimer(this);
    m_statusTimer->setSingleShot(true);
    m_statusTimer->setInterval(6000);
    connect(m_statusTimer, &QTimer::timeout, m_status, &QLabel::hide);

    layout->addWidget(buildFooter());

    // Has no interval of its own: rowClicked passes one at each start.
    m_clickTimer = new QTimer(this);
    m_clickTimer->setSingleShot(true);
    connect(m_clickTimer, &QTimer::timeout, this, &GTDPopoverView::openPendingRow);

    connect(m_list, &QListView::clicked, this, &GTDPopoverView::rowClicked);
    connect(m_list, &QListView::doubleClicked, this, &GTDPopoverView::rowDoubleClicked);
    connect(m_list, &QListView::entered, this, &GTDPopoverView::rowHovered);
    // A rebuilt model is taken as a sign that the counts may have changed as well.
    connect(m_model, &QAbstractItemModel::modelReset, this, &GTDPopoverView::refreshChrome);
    connect(m_selection, &SelectionState::changed, this, &GTDPopoverView::revealSelection);
    connect(&FontScaleManager::shared(), &FontScaleManager::scaleChanged, this, [this] {
        applyFonts();
        // A new scale changes row heights, so the items must be laid out again; a repaint alone
        // would keep the old positions.
        m_list->doItemsLayout();
    });
    // The panel is built without a store too; refreshChrome then returns early and the slots that
    // need the store do nothing.
    if (store) {
        connect(store, &GTDStore::metricsChanged, this, &GTDPopoverView::refreshChrome);
        connect(store, &GTDStore::doneTasksChanged, this, &GTDPopoverView::refreshChrome);
    }
    observeNotifications();
    // Follows all the build functions, since it sets fonts and icons on widgets from each of them.
    applyFonts();
    // The signals report later changes, so the first counts have to be fetched by hand.
    refreshChrome();
}

// Creates and places the widgets without filling them completely: applyFonts supplies the glyph
// and the font sizes, refreshChrome the task count. The quick-add row and the footer leave their
// scaled parts to applyFonts in the same way.
QWidget *GTDPopoverView::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 12, 12, 8);
    row->setSpacing(6);
    m_appGlyph = new QLabel(header);
    m_title = new QLabel(L::App::name(), header);
    m_title->setObjectName(QStringLiteral("appName"));
    m_taskCount = new QLabel(header);
    m_taskCount->setObjectName(QStringLiteral("taskCount"));
    setPanelTextColor(m_taskCount, NamedColor::secondary());
    row->addWidget(m_appGlyph);
    row->addWidget(m_title);
    row->addStretch(1);
    row->addWidget(m_taskCount);
    return header;
}

QWidget *GTDPopoverView::buildQuickAdd()
{
    auto *outer = new QWidget(this);
    auto *outerRow = new QHBoxLayout(outer);
    outerRow->setContentsMargins(12, 0, 12, 8);
    auto *box = new QFrame(outer);
    box->setObjectName(QStringLiteral("quickAddRow"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(8);
    m_plus = new QLabel(QStringLiteral("+"), box);
    setPanelTextColor(m_plus, NamedColor::secondary());
    m_quickAdd = new QLineEdit(box);
    m_quickAdd->setObjectName(QStringLiteral("quickAddField"));
    m_quickAdd->setAccessibleName(L::Capture::taskTitle());
    m_quickAdd->setPlaceholderText(L::Capture::taskTitle());
    m_quickAdd->setFrame(false);
    QPalette fieldPalette = m_quickAdd->palette();
    // Together with the missing frame this lets the box behind the field show through.
    fieldPalette.setColor(QPalette::Base, Qt::transparent);
    m_quickAdd->setPalette(fieldPalette);
    m_captureButton = new QToolButton(box);
    m_captureButton->setObjectName(QStringLiteral("captureButton"));
    m_captureButton->setAccessibleName(L::Capture::title());
    m_captureButton->setToolTip(L::Capture::title());
    m_captureButton->setAutoRaise(true);
    m_captureButton->setCursor(Qt::PointingHandCursor);
    // A click leaves the focus where it is, so someone typing in the field keeps the keys.
    m_captureButton->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_plus);
    row->addWidget(m_quickAdd, 1);
    row->addWidget(m_captureButton);
    outerRow->addWidget(box);
    connect(m_quickAdd, &QLineEdit::returnPressed, this, &GTDPopoverView::submitQuickAdd);
    // Posts the bare name: text already typed stays in the field and is not handed over.
    connect(m_captureButton, &QToolButton::clicked, this,
            [] { NotificationCenter::instance().post(AppNotifications::openCapture); });
    return outer;
}

QWidget *GTDPopoverView::buildFooter()
{
    auto *footer = new QWidget(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(4);
    m_archiveButton = new QToolButton(footer);
    m_archiveButton->setObjectName(QStringLiteral("archiveButton"));
    m_archiveButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_archiveButton->setAutoRaise(true);
    m_archiveButton->setCursor(Qt::PointingHandCursor);
    m_archiveButton->setFocusPolicy(Qt::NoFocus);
    setPanelTextColor(m_archiveButton, NamedColor::orange());
    m_keyHints = new QLabel(L::Popover::keyHints(), footer);
    m_keyHints->setObjectName(QStringLiteral("keyHints"));
    setPanelTextColor(m_keyHints, NamedColor::secondary());
    row->addWidget(m_archiveButton);
    // Keeps the key hints at the right edge even while the archive button is hidden.
    row->addStretch(1);
    row->addWidget(m_keyHints);
    connect(m_archiveButton, &QToolButton::clicked, this, &GTDPopoverView::confirmArchive);
    return footer;
}

// Sets all sizes that follow the font scale, and can be run again whenever it changes. Icons are
// redrawn, not stretched: at scale 1.5 the 18 pixel glyph is drawn at 27 and the 11 pixel archive
// icon at qRound(16.5) = 17.
void GTDPopoverView::applyFonts()
{
    auto sized = [this](double size, QFont::Weight weight = QFont::Normal) {
        return SectionsPanelDelegate::scaledFont(font(), size, weight);
    };
    const double scale = FontScaleManager::shared().scale();
    m_appGlyph->setPixmap(SymbolIcon::pixmap(QStringLiteral("checkmark.circle.fill"), NamedColor::blue(),
                                             qRound(18 * scale), devicePixelRatioF()));
    m_title->setFont(sized(15, QFont::DemiBold));
    m_taskCount->setFont(sized(11));
    m_plus->setFont(sized(14, QFont::Medium));
    m_quickAdd->setFont(sized(13));
    m_captureButton->setIcon(SymbolIcon::icon(QStringLiteral("plus.circle.fill")));
    m_captureButton->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("plus.circle.fill"), NamedColor::green(),
                                                      qRound(14 * scale), devicePixelRatioF())));
    // Uses the same formula as the pixmap; a button left at its default icon size would shrink a
    // larger one.
    m_captureButton->setIconSize(QSize(qRound(14 * scale), qRound(14 * scale)));
    m_archiveButton->setFont(sized(11));
    m_archiveButton->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("archivebox"), NamedColor::orange(),
                                                      qRound(11 * scale), devicePixelRatioF())));
    m_archiveButton->setIconSize(QSize(qRound(11 * scale), qRound(11 * scale)));
    m_keyHints->setFont(sized(10));
    m_status->setFont(sized(11));
}

// Runs after a model reset and after either store signal. It sets everything from the store's
// current state, so repeated calls do no harm.
void GTDPopoverView::refreshChrome()
{
    if (!m_store)
        return;
    m_taskCount->setText(L::Tasks::count(m_store->metrics().total));
    const qsizetype done = m_store->doneTasks().size();
    m_archiveButton->setText(L::Popover::archiveDone(done));
    m_archiveButton->setAccessibleName(m_archiveButton->text());
    // With nothing done the button disappears, so the confirmation is not offered for zero tasks.
    m_archiveButton->setVisible(done > 0);
}

void GTDPopoverView::observeNotifications()
{
    namespace N = AppNotifications;
    NotificationCenter &center = NotificationCenter::instance();
    // Pairs each name with a method that takes no arguments; a new command of that kind needs just
    // another row.
    const std::pair<QString, void (GTDPopoverView::*)()> table[] = {
        {N::navigateDown, &GTDPopoverView::navigateDown},
        {N::navigateUp, &GTDPopoverView::navigateUp},
        {N::navigateNextSection, &GTDPopoverView::navigateNextSection},
        {N::navigatePrevSection, &GTDPopoverView::navigatePrevSection},
        {N::activateSelection, &GTDPopoverView::activateSelection},
        {N::toggleFold, &GTDPopoverView::toggleCurrentFold},
        {N::jumpToTop, &GTDPopoverView::jumpToTop},
        {N::jumpToBottom, &GTDPopoverView::jumpToBottom},
        {N::focusQuickAdd, &GTDPopoverView::focusQuickAdd},
    };
    for (const auto &[name, method] : table) {
        // The name and method bindings refer to the local table, which is gone once this function
        // returns. The capture therefore copies the method pointer.
        center.observe(name, this, [this, method = method](const Notification &) {
            // These names are posted application-wide, so a hidden panel has to ignore them or its
            // selection would move unseen.
            if (isVisible())
                (this->*method)();
        });
    }
    // The window hands the work to the editor: it steps out of the way.
    center.observe(N::closePopover, this, [this](const Notification &) {
        // A panel that is itself the top-level window is left open; an enclosing window is closed.
        if (isVisible() && window() != this)
            window()->close();
    });
}

// ---- navigation ----------------------------------------------------------

#define SECTIONS (m_store ? SectionNavigation::Sections::of(*m_store) : SectionNavigation::Sections{})

// The six moves take their sections from the store at the moment of the call, so they follow the
// tasks as they are now. Without a store they get an empty set of sections. A move that changes
// m_selection reaches the list through revealSelection.
void GTDPopoverView::navigateDown() { SectionNavigation::navigateDown(*m_selection, SECTIONS); }
void GTDPopoverView::navigateUp() { SectionNavigation::navigateUp(*m_selection, SECTIONS); }
void GTDPopoverView::navigateNextSection() { SectionNavigation::navigateNextSection(*m_selection, SECTIONS); }
void GTDPopoverView::navigatePrevSection() { SectionNavigation::navigatePrevSection(*m_selection, SECTIONS); }
void GTDPopoverView::jumpToTop() { SectionNavigation::jumpToTop(*m_selection, SECTIONS); }
void GTDPopoverView::jumpToBottom() { SectionNavigation::jumpToBottom(*m_selection, SECTIONS); }

#undef SECTIONS

void GTDPopoverView::activateSelection()
{
    if (!m_store || !m_selection->selectedSection())
        return;
    const QList<GTDTask> tasks = m_store->tasks(*m_selection->selectedSection());
    // The selection holds a position, not a task, and the list may have become shorter since. With
    // three tasks left, index 3 opens nothing.
    const int i = m_selection->selectedIndex();
    if (i < 0 || i >= tasks.size())
        return;
    TaskActions::openInEditor(tasks.at(i).filePath, tasks.at(i).lineNumber);
}

void GTDPopoverView::toggleCurrentFold()
{
    // With no section selected there is nothing to fold.
    if (m_store && m_selection->selectedSection())
        m_store->toggleSection(*m_selection->selectedSection());
}

void GTDPopoverView::focusQuickAdd()
{
    // For this focus reason QLineEdit selects the text it holds, so typing replaces it.
    m_quickAdd->setFocus(Qt::ShortcutFocusReason);
}

void GTDPopoverView::revealSelection()
{
    if (const auto section = m_selection->selectedSection()) {
        const int row = m_model->rowOfTask(*section, m_selection->selectedIndex());
        // A negative row means the model has no row for this task, and the list stays where it is.
        if (row >= 0)
            m_list->scrollTo(m_model->index(row));
    }
}

// ---- actions ---------------------------------------------------------------

void GTDPopoverView::submitQuickAdd()
{
    const QString title = trimSpacesAndTabs(m_quickAdd->text());
    // Blank input ends here, before the field is cleared, and writes nothing.
    if (title.isEmpty() || !m_store)
        return;
    // The field keeps the keys for the next item: typing on at once must
    // not turn into list commands. Escape leaves it for the list.
    m_quickAdd->clear();
    // The result may arrive after the panel is gone, hence the guarded pointer. The field is
    // cleared before the write starts: if a failure is reported at once, the title put back is not
    // wiped again.
    QPointer<GTDPopoverView> self(this);
    m_store->addToInbox(title, [self, title](const GTDWriteResult &result) {
        if (!self || result.success())
            return;
        // Nothing typed is lost: the title comes back with the reason.
        if (self->m_quickAdd->text().isEmpty())
            self->m_quickAdd->setText(title);
        self->showStatus(result.errors.join(QLatin1Char('\n')));
    });
}

void GTDPopoverView::confirmArchive()
{
    if (!m_store)
        return;
    // Used for the wording of the question. archiveDoneTasks gets no count, so the number shown is
    // that of the moment the box opened.
    const qsizetype done = m_store->doneTasks().size();
    auto *box = new QMessageBox(QMessageBox::Warning, L::Popover::archiveTitle(), L::Popover::archiveConfirm(done),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("archiveConfirmation"));
    box->setWindowModality(Qt::WindowModal);
    // open() returns at once while the box stays up, so the box lives on the heap and deletes
    // itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *cancel = box->addButton(L::Action::cancel(), QMessageBox::RejectRole);
    QPushButton *archive = box->addButton(L::Tasks::archive(), QMessageBox::DestructiveRole);
    cancel->setObjectName(QStringLiteral("archiveCancel"));
    archive->setObjectName(QStringLiteral("archiveConfirm"));
    // Enter cancels, so archiving takes a deliberate choice of the other button.
    box->setDefaultButton(cancel);
    connect(archive, &QPushButton::clicked, this, [this] {
        // Checked anew because the event loop has run since the box was opened.
        if (!m_store)
            return;
        QPointer<GTDPopoverView> self(this);
        m_store->archiveDoneTasks([self](const GTDWriteResult &result) {
            // Success shows no message; a changed done list is announced by the store's signal,
            // which leads to refreshChrome.
            if (self && !result.success())
                self->showStatus(result.errors.join(QLatin1Char('\n')));
        });
    });
    box->open();
}

void GTDPopoverView::showStatus(const QString &message)
{
    m_status->setText(message);
    m_status->show();
    // Starting a running timer restarts it: a second message shown 4 seconds after the first stays
    // its full 6 seconds.
    m_statusTimer->start();
}

void GTDPopoverView::rowHovered(const QModelIndex &index)
{
    // The excepted row kind is the one rowClicked ignores, so the hand cursor appears just where a
    // click has an effect. A new kind without an action belongs in both places.
    const bool clickable = index.isValid()
                           && m_model->row(index.row()).kind != SectionsPanelRow::Kind::inboxZeroHeader;
    m_list->viewport()->setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void GTDPopoverView::rowClicked(const QModelIndex &index)
{
    if (!index.isValid() || !m_store)
        return;
    const SectionsPanelRow &r = m_model->row(index.row());
    switch (r.kind) {
    case SectionsPanelRow::Kind::inboxZeroHeader:
        return;
    case SectionsPanelRow::Kind::inboxSource:
        if (r.source == SectionsPanelRow::Source::gtdInbox) {
            TaskActions::openGTDInbox(this);
        } else {
            QPointer<GTDPopoverView> self(this);
            // The report may be called after this function has returned, so it holds the guarded
            // pointer and not the bare one.
            const auto report = [self](const QString &message) {
                if (self)
                    self->showStatus(message);
            };
            if (r.source == SectionsPanelRow::Source::reminders)
                TaskActions::openReminders(this, report);
            else
                TaskActions::openMail(report);
        }
        return;
    case SectionsPanelRow::Kind::sectionHeader:
        // Folding can make the model rebuild its rows, and r may refer into them, so nothing
        // should read r after this call.
        m_store->toggleSection(r.section);
        return;
    case SectionsPanelRow::Kind::task:
        m_selection->select(r.section, r.index);
        // Opened once the double-click time has passed, so that a double
        // click (open in the Tasks window) does not also open the editor.
        m_pendingRow = index.row();
        // If another task is clicked before the timer fires, the timer restarts and m_pendingRow
        // already holds the new row, so just the last one opens.
        m_clickTimer->start(QApplication::doubleClickInterval());
        return;
    }
}

void GTDPopoverView::openPendingRow()
{
    const int row = m_pendingRow;
    // Cleared before anything else, so a row is opened at most once per click.
    m_pendingRow = -1;
    if (row < 0 || row >= m_model->rowCount())
        return;
    // The model may have changed while the timer ran. The row number is checked against the
    // present count, and the kind again, because a header may now stand in that place.
    const SectionsPanelRow &r = m_model->row(row);
    if (r.kind == SectionsPanelRow::Kind::task)
        TaskActions::openInEditor(r.task.filePath, r.task.lineNumber);
}

void GTDPopoverView::rowDoubleClicked(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const SectionsPanelRow &r = m_model->row(index.row());
    if (r.kind != SectionsPanelRow::Kind::task)
        return;
    // The first click of the pair started this timer with the double-click interval, so it is
    // normally still waiting here. Stopping it and clearing the row withdraws the opening in the
    // editor.
    m_clickTimer->stop();
    m_pendingRow = -1;
    NotificationCenter::instance().post(AppNotifications::openTaskWithId, nullptr,
                                        {{QStringLiteral("taskId"), r.task.taskId}});
}

// ---- events ----------------------------------------------------------------

void GTDPopoverView::keyPressEvent(QKeyEvent *event)
{
    // Tested before the key table, so that Escape in the field returns to the list and is not
    // looked up as a command. Keys the field uses for itself do not arrive here.
    if (m_quickAdd->hasFocus() && event->key() == Qt::Key_Escape) {
        setFocus(Qt::OtherFocusReason); // back to the list, the text kept
        return;
    }
    const auto name = SectionsPanelKeys::notificationFor(event->key(), event->modifiers());
    if (!name) {
        // The base class ignores keys it does not use, which passes them on to the parent widget.
        QWidget::keyPressEvent(event);
        return;
    }
    // Closing acts on the window directly instead of being posted, so it concerns this panel's
    // window alone.
    if (*name == SectionsPanelKeys::closeWindow()) {
        if (window() != this)
            window()->close();
        return;
    }
    // The panel's own handlers from observeNotifications answer this, which is how a key reaches
    // navigateDown and the others.
    NotificationCenter::instance().post(*name);
}

// Applies to each show, so a panel opened again also starts on the list. The timer has the panel
// as its context and is dropped if the panel is destroyed within the 100 milliseconds.
void GTDPopoverView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window opens with no field focused, so the keys steer the list.
    QTimer::singleShot(100, this, [this] {
        m_quickAdd->clearFocus();
        setFocus(Qt::OtherFocusReason);
    });
}

void GTDPopoverView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The delegate paints the rows, so they are asked to repaint here. Row sizes are not worked
    // out again, unlike after a change of font scale.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        m_list->viewport()->update();
}

#include "moc_GTDPopoverView.cpp"
