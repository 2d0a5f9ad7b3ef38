/*
 * Shows either a loading line or the figures of the current task list, switching between them in
 * refresh(). The controller's list changes and the view model's loading changes both lead there,
 * and it reads the state anew each time, so the order of the two signals does not matter. The
 * figures live in labels, and text() and counts() read them back from there.
 */
#include "tasks/TasksStatusBar.h"

#include "base/L.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "tasks/LoadingSpinner.h"
#include "tasks/TasksController.h"
#include "tasks/TasksViewModel.h"

#include <QHBoxLayout>
#include <QLabel>

TasksStatusBar::TasksStatusBar(TasksController *controller, QWidget *parent)
    : QFrame(parent)
    , m_controller(controller)
{
    setObjectName(QStringLiteral("tasksStatusBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(6);
    m_spinner = new LoadingSpinner(12, this);
    m_spinner->setObjectName(QStringLiteral("tasksLoadingSpinner"));
    m_spinner->hide();
    layout->addWidget(m_spinner);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("tasksStatusText"));
    m_text->setFont(TextStyle::scaled(12));
    m_text->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_text);
    layout->addStretch(1);
    // One widget holds all three counts, so they show and hide together and counts() can tell
    // loading from its hidden state.
    m_stats = new QWidget(this);
    auto *stats = new QHBoxLayout(m_stats);
    stats->setContentsMargins(0, 0, 0, 0);
    stats->setSpacing(16);
    // The order is fixed: refresh() fills the labels by position as focus, NEXT and WAITING, and
    // counts() returns them in that order.
    const QList<std::pair<QString, QColor>> glyphs{{QStringLiteral("star.fill"), NamedColor::yellow()},
                                                   {QStringLiteral("arrow.right.circle.fill"), NamedColor::green()},
                                                   {QStringLiteral("clock.fill"), NamedColor::orange()}};
    for (const auto &[symbol, color] : glyphs) {
        auto *row = new QHBoxLayout;
        row->setSpacing(4);
        auto *glyph = new QLabel(m_stats);
        glyph->setPixmap(SymbolIcon::pixmap(symbol, color, 12, devicePixelRatioF()));
        auto *count = new QLabel(m_stats);
        count->setFont(TextStyle::scaled(12));
        count->setForegroundRole(QPalette::PlaceholderText);
        row->addWidget(glyph);
        row->addWidget(count);
        stats->addLayout(row);
        m_countLabels.append(count);
    }
    layout->addWidget(m_stats);
    connect(m_controller, &TasksController::listChanged, this, &TasksStatusBar::refresh);
    connect(m_controller->viewModel(), &TasksViewModel::loadingChanged, this, &TasksStatusBar::refresh);
    // Sets the first state, as neither signal may come for a while.
    refresh();
}

void TasksStatusBar::refresh()
{
    TasksViewModel *vm = m_controller->viewModel();
    // No count before the loaded tasks are counted: "0 of 0" would say
    // there are none.
    const bool loading = vm->isLoading() || !m_controller->showsLoadedData();
    m_spinner->setVisible(loading);
    // A repeated load comes here too, even with tasks already loaded. The count labels keep their
    // old figures while hidden.
    if (loading) {
        m_text->setText(L::text(QStringLiteral("tasks.loading")));
        m_stats->setVisible(false);
        return;
    }
    // Counted with the lists in the background: the figures of the list on screen.
    const TaskListCounts &counts = m_controller->listCounts();
    // With 5 shown of 40, 2 in focus, 7 NEXT and 1 WAITING, the text is made from 5 and 40, and
    // counts() gives 2, 7, 1.
    m_text->setText(L::tasksOfTotal(counts.shown, counts.total));
    m_countLabels.at(0)->setText(QString::number(counts.focus));
    m_countLabels.at(1)->setText(QString::number(counts.next));
    m_countLabels.at(2)->setText(QString::number(counts.waiting));
    m_stats->setVisible(true);
}

QString TasksStatusBar::text() const
{
    return m_text->text();
}

QList<int> TasksStatusBar::counts() const
{
    // isHidden() tells what refresh() last set even while the bar is off screen, where isVisible()
    // would be false in either state.
    if (m_stats->isHidden()) // loading
        return {};
    QList<int> counts;
    // Relies on the plain digits refresh() writes: toInt() would give 0 for a grouped number such
    // as "1,204".
    for (QLabel *label : m_countLabels)
        counts.append(label->text().toInt());
    return counts;
}

#include "moc_TasksStatusBar.cpp"
