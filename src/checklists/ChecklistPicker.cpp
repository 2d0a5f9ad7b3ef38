/*
 * Lets the user choose a checklist template and opens a run sheet for it. The first show starts a
 * background load; its result returns to the main thread, fills the list and selects the page to
 * display. Rows and m_templates share the same order, so a row number is all that openRow needs.
 * Opening a row closes the picker and hands over to a run sheet on the same parent.
 */
#include "checklists/ChecklistPicker.h"

#include "base/L.h"
#include "checklists/ChecklistRunSheet.h"
#include "checklists/ChecklistService.h"
#include "checklists/ChecklistTemplateRowDelegate.h"
#include "kit/SheetHeader.h"
#include "kit/TextStyle.h"
#include "platform/Dispatch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

ChecklistPicker::ChecklistPicker(QWidget *parent) : Sheet(parent)
{
    setObjectName(QStringLiteral("ChecklistPicker"));
    setWindowTitle(L::Checklist::runChecklist());
    setWindowModality(Qt::WindowModal);
    resize(420, 360);
    // A dialog is a window of its own: it takes the palette of the themed view
    // it opens over (the application's theme palette without one), and the
    // view passes later theme changes on while it is open.
    setAttribute(Qt::WA_WindowPropagation);
    QVBoxLayout *column = Sheet::column(this);
    column->addWidget(new SheetHeader(nullptr, L::Checklist::chooseChecklist(), this));
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(14, 12, 14, 0);
    column->addLayout(layout, 1);

    // load() selects these pages by index, so the order they are added in matters: 0 loading, 1
    // list, 2 empty text.
    m_stack = new QStackedWidget(this);
    auto *progress = new QProgressBar(this);
    // An empty range makes the bar a busy indicator.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    auto *loading = new QWidget(this);
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(progress);
    loadingLayout->addStretch(1);
    m_stack->addWidget(loading);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("checklistPickerList"));
    m_list->setAccessibleName(L::Checklist::title());
    m_list->setItemDelegate(new QStyledItemDelegate(m_list));
    m_stack->addWidget(m_list);
    auto *empty = new QLabel(L::Checklist::noChecklists() + QLatin1Char('\n') + L::Checklist::createInstructions(), this);
    empty->setObjectName(QStringLiteral("checklistPickerEmpty"));
    empty->setAlignment(Qt::AlignCenter);
    empty->setWordWrap(true);
    m_stack->addWidget(empty);
    layout->addWidget(m_stack, 1);

    QHBoxLayout *buttons = Sheet::addFooterRow(column);
    buttons->addStretch(1);
    QPushButton *cancel = makeCancel(QStringLiteral("checklistPickerCancel"), {});
    m_open = new QPushButton(L::Checklist::open(), this);
    m_open->setObjectName(QStringLiteral("checklistPickerOpen"));
    m_open->setDefault(true);
    m_open->setEnabled(false);
    Sheet::placeButtons(buttons, cancel, {m_open});

    // The row is -1 when nothing is current, which disables the button again.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { m_open->setEnabled(row >= 0); });
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { openRow(m_list->row(item)); });
    connect(m_open, &QPushButton::clicked, this, [this] { openRow(m_list->currentRow()); });
}

ChecklistPicker *ChecklistPicker::present(QWidget *parent)
{
    auto *picker = new ChecklistPicker(parent);
    // The picker deletes itself once closed, so the returned pointer must not be kept beyond that.
    picker->setAttribute(Qt::WA_DeleteOnClose);
    picker->open();
    return picker;
}

void ChecklistPicker::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimized window, and
    // must not load again.
    if (!event->spontaneous() && !m_loadStarted)
        load();
}

void ChecklistPicker::load()
{
    m_loadStarted = true;
    m_isLoading = true;
    m_stack->setCurrentIndex(0);
    QPointer<ChecklistPicker> self(this);
    // Only the template list is fetched off the main thread; members and widgets are touched in
    // the inner function alone.
    runInBackground([self] {
        const QList<ChecklistTemplate> list = ChecklistService::shared().loadTemplates(false);
        runOnMain(self, [self, list] {
            // The picker may have been closed and deleted while the load ran.
            if (!self)
                return;
            self->m_templates = list;
            self->m_isLoading = false;
            self->m_list->clear();
            for (const ChecklistTemplate &t : list)
                new QListWidgetItem(t.title, self->m_list);
            // Making the first row current also enables the Open button through currentRowChanged.
            if (!list.isEmpty())
                self->m_list->setCurrentRow(0);
            self->m_stack->setCurrentIndex(list.isEmpty() ? 2 : 1);
            Q_EMIT self->templatesLoaded();
        });
    });
}

void ChecklistPicker::openRow(int row)
{
    // Covers the -1 of an empty list as well.
    if (row < 0 || row >= m_templates.size())
        return;
    // The run sheet belongs to the picker's parent, because a child of the picker would be deleted
    // along with it.
    QWidget *host = parentWidget();
    auto *sheet = new ChecklistRunSheet(m_templates.at(row).slug, host);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // Listeners get the sheet before it is shown. The picker is then closed before the sheet
    // opens, so the two window-modal dialogs are not open over the parent together.
    Q_EMIT checklistOpened(sheet);
    accept();
    sheet->open();
}

#include "moc_ChecklistPicker.cpp"
