/*
 * A settings page that lists checklist templates and offers to run, edit, archive or delete one,
 * open it in an editor, or import one from a project. The view model owns the list and the flags;
 * its changed() signal leads to showTemplates(), which rebuilds the rows and picks one of three
 * stacked pages. Clicks and menus turn a row back into a template through templateAt(), so the
 * rows must keep the order of the model's list. Loads start when the program shows the page, from
 * the reload button, and from the callbacks given to the detail and import sheets.
 */
#include "checklists/ChecklistSettingsView.h"

#include "base/L.h"
#include "checklists/ChecklistCaption.h"
#include "checklists/ChecklistDetailSheet.h"
#include "checklists/ChecklistRunSheet.h"
#include "checklists/ChecklistGlyph.h"
#include "checklists/ChecklistService.h"
#include "checklists/ChecklistSettingsViewModel.h"
#include "checklists/ChecklistTemplateRowDelegate.h"
#include "checklists/ImportChecklistSheet.h"
#include "data/GTDOps.h"
#include "kit/Contrast.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "platform/Dispatch.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

ChecklistSettingsView::ChecklistSettingsView(QWidget *parent) : ChecklistSettingsView(ChecklistService::shared(), parent)
{
}

ChecklistSettingsView::ChecklistSettingsView(ChecklistService &service, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new ChecklistSettingsViewModel(service, this))
{
    setObjectName(QStringLiteral("ChecklistSettingsView"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addLayout(buildHeader());
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    layout->addWidget(line);

    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack, 1);
    // The order matters: showTemplates() picks pages by number, 0 for loading, 1 for the list and
    // 2 for the empty page.
    m_stack->addWidget(buildLoadingPage());
    m_stack->addWidget(buildList());
    m_stack->addWidget(buildEmptyPage());

    connect(m_viewModel, &ChecklistSettingsViewModel::changed, this, &ChecklistSettingsView::showTemplates);
    // Both calls use widgets made above (the reload and import buttons, the empty page's symbol,
    // the list, the stack), so they must come after all the build steps.
    applyThemeGlyphs();
    showTemplates();
}

QLayout *ChecklistSettingsView::buildHeader()
{
    auto *header = new QHBoxLayout;
    header->setContentsMargins(12, 10, 12, 10);
    header->setSpacing(12);
    auto *title = new QLabel(L::Checklist::title(), this);
    title->setFont(TextStyle::headline());
    header->addWidget(title);
    header->addStretch(1);
    m_showArchived = new QCheckBox(L::Checklist::showArchived(), this);
    m_showArchived->setObjectName(QStringLiteral("checklistsShowArchived"));
    m_showArchived->setAccessibleName(L::Checklist::showArchived());
    m_showArchived->setFont(TextStyle::caption());
    header->addWidget(m_showArchived);
    auto *import = new QToolButton(this);
    import->setObjectName(QStringLiteral("checklistsImport"));
    import->setAutoRaise(true);
    import->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    import->setIcon(ChecklistGlyph::icon(QStringLiteral("square.and.arrow.down"), NamedColor::blue()));
    import->setText(L::Checklist::importFromProject());
    import->setAccessibleName(L::Checklist::importFromProject());
    m_import = import;
    header->addWidget(import);
    auto *reload = new QToolButton(this);
    // Gets its icon in applyThemeGlyphs(), because the colour depends on the theme.
    m_reload = reload;
    reload->setObjectName(QStringLiteral("checklistsReload"));
    reload->setAutoRaise(true);
    reload->setToolTip(L::Common::refresh());
    reload->setAccessibleName(L::Common::refresh());
    header->addWidget(reload);
    connect(m_showArchived, &QCheckBox::toggled, m_viewModel, &ChecklistSettingsViewModel::setShowArchived);
    connect(import, &QToolButton::clicked, this, [this] { openImport(); });
    connect(reload, &QToolButton::clicked, m_viewModel, &ChecklistSettingsViewModel::loadTemplates);
    return header;
}

QWidget *ChecklistSettingsView::buildLoadingPage()
{
    auto *loading = new QWidget(this);
    loading->setObjectName(QStringLiteral("checklistsLoading"));
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addStretch(1);
    auto *progress = new QProgressBar(loading);
    // A range of 0 to 0 makes Qt draw a busy indicator without a percentage.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(160);
    loadingLayout->addWidget(progress, 0, Qt::AlignCenter);
    auto *loadingText = new ChecklistCaption(L::Checklist::loading(), loading);
    loadingText->setFont(TextStyle::caption());
    loadingLayout->addWidget(loadingText, 0, Qt::AlignCenter);
    loadingLayout->addStretch(1);
    return loading;
}

QWidget *ChecklistSettingsView::buildList()
{
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("checklistsList"));
    m_list->setAccessibleName(L::Checklist::title());
    m_list->setFrameShape(QFrame::NoFrame);
    // Without tracking, the list would get mouse moves only while a button is held down.
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *delegate = new ChecklistTemplateRowDelegate(m_list);
    m_list->setItemDelegate(delegate);
    // Row -1, meaning no current row, makes templateAt() return none, which clears the selection.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { m_selectedTemplate = templateAt(row); });
    connect(delegate, &ChecklistTemplateRowDelegate::buttonClicked, this,
            [this](const QModelIndex &index, ChecklistTemplateRowDelegate::Button button) {
                // The row is looked up when the click arrives, and a row the model no longer has
                // is ignored.
                const auto checklist = templateAt(index.row());
                if (!checklist)
                    return;
                if (button == ChecklistTemplateRowDelegate::Button::Delete)
                    deleteTemplate(*checklist);
                else if (button == ChecklistTemplateRowDelegate::Button::Run)
                    openRun(*checklist);
                else
                    openDetail(*checklist);
            });
    connect(m_list, &QListWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        // A click below the last row gives an invalid index with row -1, so no menu opens.
        const auto checklist = templateAt(m_list->indexAt(pos).row());
        if (!checklist)
            return;
        QMenu *menu = contextMenuFor(*checklist, this);
        // popup() returns at once, so the menu has to delete itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // For a scroll area the requested position is in viewport coordinates, so it is the
        // viewport that must map it.
        menu->popup(m_list->viewport()->mapToGlobal(pos));
    });
    return m_list;
}

QWidget *ChecklistSettingsView::buildEmptyPage()
{
    auto *empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("checklistsEmpty"));
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->setSpacing(12);
    emptyLayout->addStretch(1);
    // Stays blank until applyThemeGlyphs() draws its pixmap.
    m_emptySymbol = new QLabel(empty);
    emptyLayout->addWidget(m_emptySymbol, 0, Qt::AlignCenter);
    emptyLayout->addWidget(new QLabel(L::Checklist::noChecklists(), empty), 0, Qt::AlignCenter);
    auto *instructions = new ChecklistCaption(L::Checklist::createInstructions(), empty);
    instructions->setFont(TextStyle::caption());
    emptyLayout->addWidget(instructions, 0, Qt::AlignCenter);
    auto *emptyImport = new QPushButton(L::Checklist::importFromProject(), empty);
    emptyImport->setObjectName(QStringLiteral("checklistsEmptyImport"));
    emptyLayout->addWidget(emptyImport, 0, Qt::AlignCenter);
    emptyLayout->addStretch(1);
    connect(emptyImport, &QPushButton::clicked, this, [this] { openImport(); });
    return empty;
}

void ChecklistSettingsView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The glyphs are drawn in a fixed colour and do not follow the palette by themselves; a new
    // parent may bring another theme. applyThemeGlyphs() sets a palette only on the import button,
    // so the event this causes goes to that button and does not loop back here.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        applyThemeGlyphs();
}

void ChecklistSettingsView::applyThemeGlyphs()
{
    const Theme &theme = ThemeAwareView::themeFor(this);
    m_reload->setIcon(ChecklistGlyph::icon(QStringLiteral("arrow.clockwise"), theme.textSecondary()));
    m_emptySymbol->setPixmap(
        SymbolIcon::pixmap(QStringLiteral("checklist"), theme.textSecondary(), 40, devicePixelRatioF()));
    // The import button's blue text, readable on the theme's background.
    QPalette importPalette = m_import->palette();
    importPalette.setColor(QPalette::ButtonText, Contrast::readable(NamedColor::blue(), theme.background()));
    m_import->setPalette(importPalette);
}

QWidget *ChecklistSettingsView::currentContent() const
{
    return m_stack->currentWidget();
}

// Returns a copy, which stays usable after the model replaces its list. With three templates, rows
// 0 to 2 give one, while -1 and 3 give none.
std::optional<ChecklistTemplate> ChecklistSettingsView::templateAt(int row) const
{
    const QList<ChecklistTemplate> &templates = m_viewModel->templates();
    if (row < 0 || row >= templates.size())
        return std::nullopt;
    return templates.at(row);
}

void ChecklistSettingsView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored; those do not reload.
    if (!event->spontaneous())
        m_viewModel->loadTemplates();
}

void ChecklistSettingsView::showTemplates()
{
    // Remembered by id, since a reload can move the template to another row or remove it.
    const QString selectedId = m_selectedTemplate ? m_selectedTemplate->id : QString();
    {
        // Without the blocker, clear() and setCurrentRow() would emit currentRowChanged, and its
        // handler would overwrite m_selectedTemplate halfway through the rebuild.
        const QSignalBlocker block(m_list);
        m_list->clear();
        int selectedRow = -1;
        for (const ChecklistTemplate &t : m_viewModel->templates()) {
            // Giving the list as parent appends the item and makes the list its owner. The row's
            // number is therefore count() - 1 below: the first item is row 0.
            auto *item = new QListWidgetItem(t.title, m_list);
            item->setData(ChecklistTemplateRowDelegate::TitleRole, t.title);
            item->setData(ChecklistTemplateRowDelegate::IconRole, t.icon);
            item->setData(ChecklistTemplateRowDelegate::ItemCountRole, t.itemCount);
            item->setData(ChecklistTemplateRowDelegate::BranchCountRole, t.branchCount);
            item->setData(ChecklistTemplateRowDelegate::ArchivedRole, t.archived);
            // The archived state is put into words for screen readers: "Packing" becomes "Packing
            // (", the word for archived, and ")".
            item->setData(Qt::AccessibleTextRole,
                          t.archived ? t.title + QStringLiteral(" (") + L::Checklist::archived() + QLatin1Char(')')
                                     : t.title);
            if (t.id == selectedId)
                selectedRow = m_list->count() - 1;
        }
        // If the selected template moved from row 2 to row 0, row 0 becomes current; if it is
        // gone, -1 leaves no row current.
        m_list->setCurrentRow(selectedRow);
    }
    // Done by hand because the handler was blocked. It also swaps the old copy for the newly
    // loaded one, or for none if the template has gone.
    m_selectedTemplate = templateAt(m_list->currentRow());
    const bool loading = m_viewModel->isLoading();
    // Loading comes first, so page 0 shows even while the model still has templates.
    m_stack->setCurrentIndex(loading ? 0 : m_viewModel->templates().isEmpty() ? 2 : 1);
    // setChecked() emits toggled only when the state differs, so a redraw with an unchanged flag
    // does not call setShowArchived() again.
    m_showArchived->setChecked(m_viewModel->showArchived());
}

ChecklistDetailSheet *ChecklistSettingsView::openDetail(const ChecklistTemplate &checklistTemplate)
{
    m_selectedTemplate = checklistTemplate;
    // The callback belongs to the sheet and may run after the model is gone; the QPointer is null
    // by then and the reload is skipped.
    QPointer<ChecklistSettingsViewModel> model(m_viewModel);
    auto *sheet = new ChecklistDetailSheet(checklistTemplate, [model] {
        if (model)
            model->loadTemplates();
    }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // open() does not wait for the sheet. As the sheet deletes itself on closing, the returned
    // pointer is good only until then.
    sheet->open();
    return sheet;
}

// The run sheet gets the slug, which it accepts in place of an id, and no reload callback.
ChecklistRunSheet *ChecklistSettingsView::openRun(const ChecklistTemplate &checklistTemplate)
{
    m_selectedTemplate = checklistTemplate;
    return ChecklistRunSheet::present(checklistTemplate.slug, this);
}

ImportChecklistSheet *ChecklistSettingsView::openImport()
{
    QPointer<ChecklistSettingsViewModel> model(m_viewModel);
    auto *sheet = new ImportChecklistSheet([model] {
        if (model)
            model->loadTemplates();
    }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    return sheet;
}

// With `confirmed` true the question is skipped and the template is removed at once.
void ChecklistSettingsView::deleteTemplate(const ChecklistTemplate &checklistTemplate, bool confirmed)
{
    if (!confirmed) {
        QMessageBox box(QMessageBox::Warning, L::Common::delete_(), L::Checklist::deleteConfirmTitle(),
                        QMessageBox::NoButton, this);
        box.setObjectName(QStringLiteral("checklistDeleteConfirm"));
        box.addButton(L::Common::cancel(), QMessageBox::RejectRole);
        QPushButton *remove = box.addButton(L::Common::delete_(), QMessageBox::DestructiveRole);
        // The first button is Cancel, so pressing Return does not delete.
        box.setDefaultButton(qobject_cast<QPushButton *>(box.buttons().constFirst()));
        // exec() runs its own event loop, in which a reload can replace the model's list. The
        // template is used again afterwards, so callers must pass one that does not live in that
        // list; those here pass copies.
        box.exec();
        // Only the delete button goes on; Cancel and Escape both end here.
        if (box.clickedButton() != remove)
            return;
    }
    m_viewModel->remove(checklistTemplate);
}

void ChecklistSettingsView::openInEditor(const ChecklistTemplate &checklistTemplate)
{
    ChecklistService *service = &m_viewModel->service();
    const QString slug = checklistTemplate.slug;
    // Fetching the checklist blocks, so it runs off the GUI thread. The task captures the service
    // and a copy of the slug but not the page, which may close meanwhile; the service has to
    // outlive the task. If the fetch fails or names no file, nothing opens.
    runInBackground([service, slug] {
        const auto checklist = service->getChecklist(slug);
        if (checklist && !checklist->file.isEmpty())
            GTDOps::shared().openInEditor(checklist->file, 1);
    });
}

QMenu *ChecklistSettingsView::contextMenuFor(const ChecklistTemplate &checklistTemplate, QWidget *parent)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("checklistMenu"));
    // The menu is the context object of each connection, so the slots go away with it. They
    // capture the template by value, because the list may be reloaded while the menu is open.
    const auto add = [menu](const QString &name, const QString &text, auto slot) {
        QAction *action = menu->addAction(text);
        action->setObjectName(name);
        QObject::connect(action, &QAction::triggered, menu, slot);
        return action;
    };
    add(QStringLiteral("runChecklist"), L::Checklist::runChecklist(),
        [this, checklistTemplate] { openRun(checklistTemplate); });
    add(QStringLiteral("editChecklist"), L::Common::edit(), [this, checklistTemplate] { openDetail(checklistTemplate); });
    menu->addSeparator();
    add(QStringLiteral("openChecklistInEditor"), L::Checklist::openInEditor(),
        [this, checklistTemplate] { openInEditor(checklistTemplate); });
    menu->addSeparator();
    add(QStringLiteral("archiveChecklist"),
        checklistTemplate.archived ? L::Checklist::unarchive() : L::Checklist::archive(),
        [this, checklistTemplate] { m_viewModel->archive(checklistTemplate); });
    add(QStringLiteral("deleteChecklist"), L::Common::delete_() + QStringLiteral("..."),
        [this, checklistTemplate] { deleteTemplate(checklistTemplate); });
    return menu;
}

#include "moc_ChecklistSettingsView.cpp"
