/*
 * Builds the sheet and keeps its who field, suggestion list, quick picks and Assign button in
 * step. A text change goes through onWhoEdited, which decides whether suggestions are wanted, and
 * on to refresh, which works out what is visible and enabled. People come in through setDelegates;
 * constructing the sheet does not start a load, loadDelegates does. An answer closes the sheet
 * first and is reported by signal afterwards.
 */
#include "kit/WaitingDelegateSheet.h"

#include "base/L.h"
#include "data/HalvornClient.h"
#include "kit/FontScaleManager.h"
#include "kit/KanbanColumn.h"
#include "kit/NamedColor.h"
#include "kit/SheetHeader.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/UserText.h"
#include "platform/Dispatch.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
// With eight people configured, the last two get no button and are reached by typing.
constexpr int quickPickCount = 6;
// Shared by refresh, which fills the list, and chooseSuggestion, which refuses rows beyond it. The
// two must agree, or a visible row could not be chosen.
constexpr int suggestionCount = 5;
} // namespace

WaitingDelegateSheet::WaitingDelegateSheet(const QString &taskId, const QString &taskTitle, QWidget *parent)
    : Sheet(parent)
    , m_taskId(taskId)
{
    setObjectName(QStringLiteral("waitingDelegateSheet"));
    setWindowTitle(L::text(QStringLiteral("kanban.assignDelegate")));
    setWindowModality(Qt::WindowModal);
    // The sheet takes the theme's palette from the window it sits on.
    setAttribute(Qt::WA_WindowPropagation);
    setFixedWidth(420);
    setMinimumHeight(380);

    QVBoxLayout *column = Sheet::column(this);
    auto *glyph = new QLabel;
    const int glyphSize = qRound(FontScaleManager::shared().scaled(20));
    glyph->setPixmap(SymbolIcon::pixmap(KanbanColumns::symbolName(KanbanColumn::waiting), NamedColor::orange(), glyphSize,
                                        devicePixelRatioF()));
    auto *header = new SheetHeader(glyph, L::text(QStringLiteral("kanban.assignDelegate")), this);
    auto *taskLabel = new QLabel(header);
    taskLabel->setObjectName(QStringLiteral("waitingTaskTitle"));
    taskLabel->setFont(TextStyle::scaled(12));
    // Measured with the label's own font, so the font has to be set before this line. The tool tip
    // keeps the whole title.
    taskLabel->setText(QFontMetrics(taskLabel->font()).elidedText(taskTitle, Qt::ElideRight, 200));
    taskLabel->setToolTip(taskTitle);
    taskLabel->setForegroundRole(QPalette::PlaceholderText);
    header->addTrailing(taskLabel);
    column->addWidget(header);
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(20, 16, 20, 8);
    layout->setSpacing(12);
    column->addLayout(layout, 1);

    auto *whoLabel = new QLabel(L::text(QStringLiteral("kanban.whoWaitingFor")), this);
    whoLabel->setFont(TextStyle::scaled(14));
    layout->addWidget(whoLabel);
    m_who = new QLineEdit(this);
    m_who->setObjectName(QStringLiteral("waitingWho"));
    m_who->setPlaceholderText(L::text(QStringLiteral("kanban.waitingForPlaceholder")));
    m_who->setAccessibleName(L::text(QStringLiteral("kanban.whoWaitingFor")));
    whoLabel->setBuddy(m_who);
    layout->addWidget(m_who);

    m_suggestions = new QListWidget(this);
    m_suggestions->setObjectName(QStringLiteral("waitingSuggestions"));
    m_suggestions->setAccessibleName(L::text(QStringLiteral("kanban.whoWaitingFor")));
    // Clicking a suggestion leaves the keyboard focus in the text field.
    m_suggestions->setFocusPolicy(Qt::NoFocus);
    m_suggestions->setVisible(false);
    layout->addWidget(m_suggestions);
    // The row number serves as an index into filteredDelegates, which works because refresh adds
    // the rows in that order, starting at the first match.
    connect(m_suggestions, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { chooseSuggestion(m_suggestions->row(item)); });

    m_quickScroll = new QScrollArea(this);
    m_quickScroll->setFrameShape(QFrame::NoFrame);
    m_quickScroll->setWidgetResizable(true);
    m_quickScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_quickScroll->setFixedHeight(40);
    m_quickRow = new QWidget;
    m_quickRow->setObjectName(QStringLiteral("waitingQuickPicks"));
    new QHBoxLayout(m_quickRow);
    m_quickRow->layout()->setContentsMargins(0, 0, 0, 0);
    // The scroll area takes ownership of the row and sizes it by its layout, so the layout is
    // installed first. rebuildQuickPicks later refills this same widget.
    m_quickScroll->setWidget(m_quickRow);
    m_quickScroll->setVisible(false);
    layout->addWidget(m_quickScroll);

    layout->addSpacing(8);
    auto *whatLabel = new QLabel(L::text(QStringLiteral("kanban.whatWaitingFor")), this);
    whatLabel->setFont(TextStyle::scaled(14));
    layout->addWidget(whatLabel);
    m_what = new QLineEdit(this);
    m_what->setObjectName(QStringLiteral("waitingWhat"));
    m_what->setPlaceholderText(L::text(QStringLiteral("kanban.waitingForDescriptionPlaceholder")));
    m_what->setAccessibleName(L::text(QStringLiteral("kanban.whatWaitingFor")));
    whatLabel->setBuddy(m_what);
    layout->addWidget(m_what);
    layout->addStretch(1);

    QHBoxLayout *buttons = Sheet::addFooterRow(column);
    m_skip = new QPushButton(L::text(QStringLiteral("kanban.skip")), this);
    m_skip->setObjectName(QStringLiteral("waitingSkip"));
    // An auto-default button becomes the default when it gets the focus; Skip would then take
    // Enter away from Assign.
    m_skip->setAutoDefault(false);
    m_assign = new QPushButton(L::text(QStringLiteral("kanban.assign")), this);
    m_assign->setObjectName(QStringLiteral("waitingAssign"));
    m_assign->setDefault(true);
    buttons->addStretch(1);
    Sheet::placeButtons(buttons, m_skip, {m_assign});

    connect(m_assign, &QPushButton::clicked, this, &WaitingDelegateSheet::assign);
    connect(m_skip, &QPushButton::clicked, this, &WaitingDelegateSheet::skip);
    connect(m_who, &QLineEdit::textChanged, this, &WaitingDelegateSheet::onWhoEdited);
    // Runs last because it touches widgets made throughout the constructor. With no text and no
    // people yet, it leaves Assign disabled and both pickers hidden.
    refresh();
}

// The background part touches no member; just the parsed list travels back to the main thread. A
// failed query or a config without readable people ends quietly and leaves the current people in
// place.
void WaitingDelegateSheet::loadDelegates()
{
    // Becomes null when the sheet is destroyed, so a reply that comes too late is dropped.
    QPointer<WaitingDelegateSheet> self(this);
    runInBackground([self] {
        const auto data = HalvornClient::query(QStringLiteral("config"), QStringLiteral("get"));
        const auto people = data ? DelegateInfo::fromConfig(*data) : std::nullopt;
        if (!people)
            return;
        runOnMain(self, [self, list = *people] {
            if (self)
                self->setDelegates(list);
        });
    });
}

// Quick-pick buttons depend on the people alone and are therefore rebuilt here and not on typing;
// refresh then decides whether their row shows.
void WaitingDelegateSheet::setDelegates(const QList<DelegateInfo> &people)
{
    m_delegates = people;
    rebuildQuickPicks();
    refresh();
}

QList<DelegateInfo> WaitingDelegateSheet::filteredDelegates() const
{
    return DelegateInfo::filtered(m_delegates, m_who->text());
}

// The flag says that suggestions are wanted. The matches are worked out again because setDelegates
// can empty them while the flag is still true.
bool WaitingDelegateSheet::suggestionsShown() const
{
    return m_showSuggestions && !filteredDelegates().isEmpty();
}

bool WaitingDelegateSheet::quickPicksShown() const
{
    return !m_delegates.isEmpty() && m_who->text().isEmpty();
}

// The index counts within the filtered people, not all of them. With seven matches, index 4 is
// accepted and index 5 refused, since five rows are shown.
void WaitingDelegateSheet::chooseSuggestion(int index)
{
    const QList<DelegateInfo> matches = filteredDelegates();
    if (index < 0 || index >= matches.size() || index >= suggestionCount)
        return;
    // setText emits textChanged at once, so onWhoEdited runs inside the call. The flag stops it
    // from asking for suggestions for the name just chosen.
    m_settingFromSuggestion = true;
    m_who->setText(matches.at(index).name);
    m_settingFromSuggestion = false;
    m_showSuggestions = false;
    // The refresh that ran inside setText still saw the old m_showSuggestions; this one hides the
    // list.
    refresh();
}

void WaitingDelegateSheet::onWhoEdited()
{
    if (!m_settingFromSuggestion)
        m_showSuggestions = !m_who->text().isEmpty() && !filteredDelegates().isEmpty();
    refresh();
}

void WaitingDelegateSheet::rebuildQuickPicks()
{
    QLayout *row = m_quickRow->layout();
    // takeAt hands over the layout item but not its widget, so both are deleted. The trailing
    // stretch has no widget, and deleting null does nothing.
    while (QLayoutItem *item = row->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < m_delegates.size() && i < quickPickCount; ++i) {
        // The button shows the text prepared by UserText::forControl, while the lambda keeps its
        // own copy of the unprepared name for the field.
        const QString name = m_delegates.at(i).name;
        auto *button = new QPushButton(UserText::forControl(name), m_quickRow);
        button->setObjectName(QStringLiteral("waitingQuickPick"));
        button->setFont(TextStyle::scaled(12));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, name] { m_who->setText(name); });
        row->addWidget(button);
    }
    // The loop above removed the old stretch too. The cast relies on the constructor having given
    // the row a QHBoxLayout.
    static_cast<QHBoxLayout *>(row)->addStretch(1);
}

void WaitingDelegateSheet::refresh()
{
    m_assign->setEnabled(!DelegateInfo::trimmedBlanks(m_who->text()).isEmpty());
    m_quickScroll->setVisible(quickPicksShown());
    const bool show = suggestionsShown();
    m_suggestions->clear();
    if (show) {
        const QList<DelegateInfo> matches = filteredDelegates();
        const QColor color = ThemeAwareView::themeFor(this).textSecondary();
        for (int i = 0; i < matches.size() && i < suggestionCount; ++i) {
            auto *item = new QListWidgetItem(QIcon(SymbolIcon::pixmap(QStringLiteral("person.fill"), color, 14)),
                                             matches.at(i).name, m_suggestions);
            Q_UNUSED(item);
        }
        // Measured after the rows are added, as an empty list has no row to measure. Three rows
        // with a hint of 18 use the minimum of 22 and give 22 * 3 + 6 = 72 pixels.
        const int rowHeight = qMax(22, m_suggestions->sizeHintForRow(0));
        m_suggestions->setFixedHeight(rowHeight * int(m_suggestions->count()) + 6);
    }
    m_suggestions->setVisible(show);
}

// Both texts are read before the sheet closes. "Ann" with a blank second field reports "Ann" and
// no description.
void WaitingDelegateSheet::assign()
{
    const QString who = DelegateInfo::trimmedBlanks(m_who->text());
    if (who.isEmpty())
        return;
    const QString what = DelegateInfo::trimmedBlanks(m_what->text());
    done(QDialog::Accepted);
    Q_EMIT assigned(who.isEmpty() ? std::nullopt : std::optional<QString>(who),
                    what.isEmpty() ? std::nullopt : std::optional<QString>(what));
}

// QDialog::rejected is emitted for a skip and for a plain window close alike; the skipped signal
// tells them apart.
void WaitingDelegateSheet::skip()
{
    done(QDialog::Rejected);
    Q_EMIT skipped();
}

void WaitingDelegateSheet::reject()
{
    // Escape is the Skip key; closing the window is neither answer.
    if (m_closingWindow)
        QDialog::reject();
    else
        skip();
}

void WaitingDelegateSheet::closeEvent(QCloseEvent *event)
{
    // QDialog::closeEvent calls reject() on a visible dialog, and the flag lets reject() recognise
    // that call. It is lowered again so that a later Escape counts as a skip.
    m_closingWindow = true;
    QDialog::closeEvent(event);
    m_closingWindow = false;
}

#include "moc_WaitingDelegateSheet.cpp"
