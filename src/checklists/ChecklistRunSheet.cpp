/*
 * Shows one run of a checklist and sends the user's changes to halvornd. Every action goes through
 * run(), which marks the sheet busy, runs the operation on the model in the background and copies
 * the outcome into a State. apply() takes that State over on the main thread, and showState()
 * redraws all widgets from the members. The widgets therefore never read the model directly, and a
 * tick appears only once a new session confirms it. m_filling separates the sheet's own changes to
 * the list from the user's clicks.
 */
#include "checklists/ChecklistRunSheet.h"

#include "base/DateText.h"
#include "base/L.h"
#include "checklists/ChecklistCaption.h"
#include "checklists/ChecklistItemRowDelegate.h"
#include "checklists/ChecklistService.h"
#include "checklists/ChecklistSessionViewModel.h"
#include "data/HalvornWriteScope.h"
#include "kit/SheetHeader.h"
#include "kit/TextStyle.h"
#include "platform/Dispatch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// The same number as ChecklistItemRowDelegate::ItemRole, without a clash, since this list keeps
// Qt's default delegate.
constexpr int ItemIdRole = Qt::UserRole + 1;
}

ChecklistRunSheet::ChecklistRunSheet(const QString &checklistId, QWidget *parent)
    : ChecklistRunSheet(ChecklistService::shared(), checklistId, parent)
{
}

ChecklistRunSheet::ChecklistRunSheet(ChecklistService &service, const QString &checklistId, QWidget *parent)
    : ChecklistOperationSheet(parent)
    , m_checklistId(checklistId)
    // The model outlives the sheet while an operation still runs on it; it
    // is then let go on the main thread.
    , m_model(new ChecklistSessionViewModel(service), [](ChecklistSessionViewModel *model) { model->deleteLater(); })
{
    setObjectName(QStringLiteral("ChecklistRunSheet"));
    setWindowTitle(L::Checklist::runChecklist());
    setWindowModality(Qt::WindowModal);
    resize(560, 540);
    // A dialog is a window of its own: it takes the palette of the themed view
    // it opens over, and the view passes later theme changes on.
    setAttribute(Qt::WA_WindowPropagation);

    QVBoxLayout *column = Sheet::column(this);
    auto *header = new SheetHeader(nullptr, QString(), this);
    m_title = header->titleLabel();
    m_title->setObjectName(QStringLiteral("checklistRunTitle"));
    column->addWidget(header);
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(16, 12, 16, 12);
    layout->setSpacing(8);
    column->addLayout(layout, 1);
    m_started = new ChecklistCaption(QString(), this);
    m_started->setObjectName(QStringLiteral("checklistRunStarted"));
    layout->addWidget(m_started);

    auto *progressRow = new QHBoxLayout;
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("checklistRunProgress"));
    m_progress->setRange(0, 100);
    m_progress->setTextVisible(false);
    progressRow->addWidget(m_progress, 1);
    m_progressText = new QLabel(this);
    m_progressText->setObjectName(QStringLiteral("checklistRunProgressText"));
    progressRow->addWidget(m_progressText);
    layout->addLayout(progressRow);

    // Page 0 is the spinner and page 1 the list; showState() relies on this order.
    m_stack = new QStackedWidget(this);
    auto *loading = new QWidget(this);
    auto *loadingLayout = new QVBoxLayout(loading);
    auto *spinner = new QProgressBar(loading);
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(160);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    loadingLayout->addStretch(1);
    m_stack->addWidget(loading);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("checklistRunItems"));
    m_list->setAccessibleName(L::Checklist::items());
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setWordWrap(true);
    m_stack->addWidget(m_list);
    layout->addWidget(m_stack, 1);

    m_errorLabel = new ChecklistCaption(QString(), this, ChecklistCaption::Tone::Error);
    m_errorLabel->setObjectName(QStringLiteral("checklistRunError"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->hide();
    layout->addWidget(m_errorLabel);

    auto *buttons = new QHBoxLayout;
    m_refresh = new QPushButton(L::Common::refresh(), this);
    m_refresh->setObjectName(QStringLiteral("checklistRunRefresh"));
    // Buttons in a dialog are auto-default, so one with the focus would take the Enter key from
    // Complete.
    m_refresh->setAutoDefault(false);
    buttons->addWidget(m_refresh);
    buttons->addStretch(1);
    m_later = new QPushButton(L::Checklist::continueLater(), this);
    m_later->setObjectName(QStringLiteral("checklistRunLater"));
    m_later->setAutoDefault(false);
    buttons->addWidget(m_later);
    m_complete = new QPushButton(L::Checklist::completeRun(), this);
    m_complete->setObjectName(QStringLiteral("checklistRunComplete"));
    m_complete->setDefault(true);
    buttons->addWidget(m_complete);
    layout->addLayout(buttons);

    connect(m_refresh, &QPushButton::clicked, this, &ChecklistRunSheet::refresh);
    // Leaving for later only closes the sheet; no operation is sent.
    connect(m_later, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_complete, &QPushButton::clicked, this, &ChecklistRunSheet::complete);
    connect(m_list, &QListWidget::itemChanged, this, &ChecklistRunSheet::itemChanged);
    // Nothing has loaded yet, so this first call leaves the list empty and the controls disabled.
    showState();
}

ChecklistRunSheet::~ChecklistRunSheet() = default;

ChecklistRunSheet *ChecklistRunSheet::present(const QString &checklistId, QWidget *parent)
{
    auto *sheet = new ChecklistRunSheet(checklistId, parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

// The id is copied because the operation runs on another thread and must not read the sheet.
// Returning false means that the run is not completed, so the sheet stays open.
void ChecklistRunSheet::startLoading()
{
    const QString id = m_checklistId;
    run([id](ChecklistSessionViewModel &model) {
        model.load(id);
        return false;
    });
}

void ChecklistRunSheet::toggleItem(const QString &itemId)
{
    // The sheet's current action: clicking an item again after a time-out
    // repeats the request, which halvornd answers with the first outcome
    // instead of toggling the item back.
    run([itemId, key = HalvornWriteScope::keyOf(this)](ChecklistSessionViewModel &model) {
        model.toggleItem(itemId, key);
        return false;
    });
}

void ChecklistRunSheet::refresh()
{
    run([](ChecklistSessionViewModel &model) {
        model.refresh();
        return false;
    });
}

void ChecklistRunSheet::complete()
{
    // The key is taken here on the calling thread, before the operation moves to the background.
    // The result of completeSession decides whether apply() closes the sheet.
    run([key = HalvornWriteScope::keyOf(this)](ChecklistSessionViewModel &model) { return model.completeSession(key); });
}

void ChecklistRunSheet::run(std::function<bool(ChecklistSessionViewModel &)> operation)
{
    // One operation at a time: the controls are disabled meanwhile, so a
    // second one only comes from a caller that did not wait.
    if (m_busy)
        return;
    // Set before showState(), which then draws the controls disabled and, without a session, the
    // spinner.
    m_busy = true;
    showState();
    QPointer<ChecklistRunSheet> self(this);
    // This copy keeps the model alive until the operation ends, even if the sheet is deleted
    // first.
    std::shared_ptr<ChecklistSessionViewModel> model = m_model;
    runInBackground([self, model, operation = std::move(operation)] {
        const bool completed = operation(*model);
        // The results are copied on the worker thread right after the operation, so the main
        // thread gets a snapshot that no later operation changes.
        State state{model->checklist(), model->session(), model->error()};
        runOnMain(self, [self, state, completed] { self->apply(state, completed); });
    });
}

void ChecklistRunSheet::apply(const State &state, bool completed)
{
    m_busy = false;
    // A change that went through ends the action: the next click on the
    // same item is a new change.
    if (!state.error)
        HalvornWriteScope::actionSucceeded(this);
    // A state without a checklist keeps the earlier one, so title and headings survive. Session
    // and error are replaced even when they are empty.
    if (state.checklist)
        m_checklist = state.checklist;
    m_session = state.session;
    m_error = state.error;
    // Counted and drawn before the signal, so a listener sees the finished state.
    ++m_operations;
    showState();
    Q_EMIT operationFinished();
    if (completed) {
        Q_EMIT runCompleted();
        // Comes last, as accepting closes the sheet and may lead to its deletion.
        accept();
    }
}

void ChecklistRunSheet::showState()
{
    // The id stands in for the title until a checklist has arrived.
    m_title->setText(m_checklist ? m_checklist->title : m_checklistId);
    if (m_session) {
        const QDateTime started = m_session->startedAt.toLocalTime();
        m_started->setText(started.isValid()
                               ? L::Checklist::runStarted(
                                     DateText::locale().toString(started, DateText::dateFormat() + QStringLiteral(" HH:mm")))
                               : QString());
    } else {
        m_started->clear();
    }

    // Lines the checklist marks as not checkable (headings over their
    // sub-items) are shown without a box.
    QSet<QString> notCheckable;
    // Without a checklist the set stays empty and each line gets a box.
    if (m_checklist)
        for (const ChecklistItem &item : m_checklist->items)
            if (!item.checkable)
                notCheckable.insert(item.id);

    // Filling rows emits itemChanged, which would otherwise be taken for clicks and toggle items.
    // The flag has to cover the whole rebuild.
    m_filling = true;
    // The current row is remembered by position, not by item id.
    const int current = m_list->currentRow();
    m_list->clear();
    qint64 done = 0;
    qint64 total = 0;
    if (m_session) {
        for (const SessionItem &line : m_session->items) {
            // The constructor adds the row to the list at once, so each later change to it emits
            // itemChanged.
            auto *row = new QListWidgetItem(line.title, m_list);
            row->setData(ItemIdRole, line.itemId);
            if (line.cachedValue && !line.cachedValue->isEmpty())
                row->setText(line.title + QStringLiteral(": ") + *line.cachedValue);
            Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
            if (!notCheckable.contains(line.itemId)) {
                flags |= Qt::ItemIsUserCheckable;
                row->setCheckState(line.completed ? Qt::Checked : Qt::Unchecked);
                // Only lines with a box are counted: two headings and five items, three of them
                // done, read as 3 of 5.
                ++total;
                done += line.completed ? 1 : 0;
            } else {
                row->setFont(TextStyle::headline());
            }
            row->setFlags(flags);
            // The delegate's pixels become leading spaces, one for every 4: level 3 gives 32
            // pixels, so 8 spaces. They go in after the value was appended, so they precede the
            // full text.
            const int indent = ChecklistItemRowDelegate::indentation(line.level);
            // Assistive tools get the title without the leading spaces.
            row->setData(Qt::AccessibleTextRole, line.title);
            if (indent > 0)
                row->setText(QString(indent / 4, QLatin1Char(' ')) + row->text());
        }
    }
    if (current >= 0 && current < m_list->count())
        m_list->setCurrentRow(current);
    m_filling = false;

    const bool loaded = m_session.has_value();
    // The spinner shows only during a load without a session; later operations leave the list in
    // view, though disabled.
    m_stack->setCurrentIndex(loaded ? 1 : (m_busy ? 0 : 1));
    // The bar follows the session's own progress, the text beside it the lines counted above. A
    // progress of 0.666 gives 67, and values outside 0 to 1 are clamped.
    const int percent = m_session ? int(std::lround(std::clamp(m_session->progress, 0.0, 1.0) * 100)) : 0;
    m_progress->setValue(percent);
    m_progressText->setText(loaded ? L::Checklist::runProgress(done, total) : QString());
    m_list->setEnabled(loaded && !m_busy);
    m_refresh->setEnabled(loaded && !m_busy);
    m_complete->setEnabled(loaded && !m_busy);

    // A load that ended with neither a session nor an error still needs a message. loadStarted()
    // keeps it from appearing before the first load, and the busy test from appearing during it.
    if (!m_error && !m_busy && !loaded && loadStarted())
        m_error = L::Checklist::failedToLoad();
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
}

void ChecklistRunSheet::itemChanged(QListWidgetItem *item)
{
    // Skips the changes that showState() and the reset below make themselves.
    if (m_filling || !m_session)
        return;
    const QString itemId = item->data(ItemIdRole).toString();
    // The box shows what halvornd holds until it confirms the change.
    for (const SessionItem &line : m_session->items) {
        if (line.itemId != itemId)
            continue;
        // Setting the state emits itemChanged again, at once, and without the flag that call would
        // toggle the item a second time. If halvornd holds the item as open, the user's tick is
        // taken back here and returns when apply() redraws the confirmed session.
        m_filling = true;
        item->setCheckState(line.completed ? Qt::Checked : Qt::Unchecked);
        m_filling = false;
        break;
    }
    // Starting the operation rebuilds the list and deletes `item`, so it must not be used after
    // this call; the id was copied out for that reason.
    toggleItem(itemId);
}

#include "moc_ChecklistRunSheet.cpp"
