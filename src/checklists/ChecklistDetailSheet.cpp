/*
 * Shows one checklist template in a fixed-size window whose three pages are built once by the
 * constructor and filled anew by showData() after each load. Showing the sheet starts loadData(),
 * which reads in the background, stores the results in m_checklist and m_history on the GUI thread
 * and has showData() redraw the pages from them. Tab numbers tie the segment buttons, the page
 * stack and m_selectedTab together, so all three must keep one order. Without a template no page
 * is built and the widget pointers stay null.
 */
#include "checklists/ChecklistDetailSheet.h"

#include "base/L.h"
#include "checklists/ChecklistCaption.h"
#include "checklists/ChecklistGlyph.h"
#include "checklists/ChecklistItemRowDelegate.h"
#include "checklists/ChecklistRunSheet.h"
#include "checklists/ChecklistService.h"
#include "checklists/CreateProjectFromChecklistSheet.h"
#include "checklists/HistoryEntryRowDelegate.h"
#include "kit/Contrast.h"
#include "kit/NamedColor.h"
#include "kit/SheetHeader.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "platform/Dispatch.h"

#include <QButtonGroup>
#include <QHash>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A plain frame line is painted in the widget's foreground role, so choosing Mid gives a soft line
// that comes from the palette and needs no fixed colour.
QFrame *detailDivider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}


// Setup shared by the items and history lists, whose rows are for reading only. Uniform item sizes
// let the view measure one row and use that size for the rest, so this suits only delegates that
// give their rows one height.
QListWidget *detailList(const QString &name, QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(name);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setMouseTracking(true);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setUniformItemSizes(true);
    return list;
}
} // namespace

// Keeps its own copy of the template, so the caller's need not outlive the call. Nothing is read
// from halvornd here; that waits until the sheet is shown.
ChecklistDetailSheet::ChecklistDetailSheet(const std::optional<ChecklistTemplate> &checklistTemplate,
                                           std::function<void()> onSave, QWidget *parent)
    : Sheet(parent)
    , m_template(checklistTemplate)
    , m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("ChecklistDetailSheet"));
    setWindowTitle(m_template ? m_template->title : L::Checklist::title());
    setWindowModality(Qt::WindowModal);
    setFixedSize(600, 500);
    // A dialog is a window of its own: it takes the palette of the themed view
    // it opens over (the application's theme palette without one), and the
    // view passes later theme changes on while it is open.
    setAttribute(Qt::WA_WindowPropagation);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (m_template)
        buildContent(layout);
}

// The header creates the Done button but the footer places it, hence the pointer handed from one
// to the other.
void ChecklistDetailSheet::buildContent(QVBoxLayout *layout)
{
    const Theme &theme = ThemeAwareView::themeFor(this);
    QPushButton *done = nullptr;
    layout->addWidget(buildHeader(theme, &done));
    layout->addLayout(buildSegments(theme));
    layout->addWidget(detailDivider(this));

    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages, 1);
    layout->addWidget(detailDivider(this));
    QHBoxLayout *footer = Sheet::addFooterRow(layout);
    Sheet::placeButtons(footer, nullptr, {done});

    // The pages go in by Tab value, because setSelectedTab() uses the tab number as the stack
    // index: History is added second and so gets index 1.
    m_pages->addWidget(buildItemsPage());
    m_pages->addWidget(buildHistoryPage(theme));
    m_pages->addWidget(buildSettingsPage());
    // Must come after all three pages, since it fills widgets that each of them creates. Nothing
    // is loaded at this point, so the Items page starts on its progress bar.
    showData();
}

// Writes the new Done button through `done`, which must not be null. The button belongs to the
// sheet, but the caller has to put it in a layout.
QWidget *ChecklistDetailSheet::buildHeader(const Theme &theme, QPushButton **done)
{
    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("checklistDetailIcon"));
    if (const auto symbol = ChecklistGlyph::symbolForIcon(m_template->icon)) {
        icon->setPixmap(SymbolIcon::pixmap(*symbol, theme.accent(), 24, devicePixelRatioF()));
    } else {
        icon->setText(m_template->icon);
        icon->setFont(TextStyle::title2());
    }
    auto *header = new SheetHeader(icon, m_template->title, this);
    header->titleLabel()->setObjectName(QStringLiteral("checklistDetailTitle"));
    // The template's two uses: a run of it, and a project made from it.
    auto *run = new QPushButton(L::Checklist::runChecklist(), this);
    run->setObjectName(QStringLiteral("checklistDetailRun"));
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press
    // this one when it has the focus. Done is meant to stay the default button.
    run->setAutoDefault(false);
    connect(run, &QPushButton::clicked, this, &ChecklistDetailSheet::openRun);
    header->addTrailing(run);
    auto *createProject = new QPushButton(L::Checklist::createProject(), this);
    createProject->setObjectName(QStringLiteral("checklistDetailCreateProject"));
    createProject->setAutoDefault(false);
    connect(createProject, &QPushButton::clicked, this, &ChecklistDetailSheet::openCreateProject);
    header->addTrailing(createProject);
    *done = new QPushButton(L::Common::done(), this);
    (*done)->setObjectName(QStringLiteral("checklistDetailDone"));
    (*done)->setAccessibleName(L::Common::done());
    (*done)->setDefault(true);
    connect(*done, &QPushButton::clicked, this, &QDialog::accept);
    return header;
}

QLayout *ChecklistDetailSheet::buildSegments(const Theme &theme)
{
    // The segmented picker.
    auto *segmentRow = new QHBoxLayout;
    segmentRow->setContentsMargins(16, 8, 16, 8);
    segmentRow->setSpacing(0);
    m_segments = new QButtonGroup(this);
    // With an exclusive group, checking one segment unchecks the previous one, so setSelectedTab()
    // only has to check the new button.
    m_segments->setExclusive(true);
    // The chosen segment in the accent colour, so it reads in both themes.
    const QString segmentStyle =
        QStringLiteral("QToolButton { border: 1px solid %1; padding: 4px; background: %2; color: %3; }"
                       "QToolButton:checked { background: %4; border-color: %4; color: %5; }")
            .arg(theme.divider().name(), theme.backgroundSecondary().name(), theme.text().name(),
                 theme.accent().name(), Contrast::textOn(theme.accent()).name());
    // Names and ids are listed by Tab value, as the loop index picks the text, the object name and
    // the button id alike.
    const QString names[] = {L::Checklist::items(), L::Checklist::history(), L::Checklist::settings()};
    const char *ids[] = {"checklistDetailItemsSegment", "checklistDetailHistorySegment", "checklistDetailSettingsSegment"};
    for (int i = 0; i < 3; ++i) {
        auto *segment = new QToolButton(this);
        segment->setObjectName(QLatin1String(ids[i]));
        segment->setText(names[i]);
        segment->setAccessibleName(names[i]);
        segment->setCheckable(true);
        segment->setStyleSheet(segmentStyle);
        segment->setToolButtonStyle(Qt::ToolButtonTextOnly);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        segment->setChecked(i == 0);
        m_segments->addButton(segment, i);
        segmentRow->addWidget(segment, 1);
    }
    // idClicked carries the id given to addButton(), so a click on the third segment passes 2,
    // which is SettingsTab. It is sent for clicks and not for setChecked(), so setSelectedTab()
    // can check a button without being called again.
    connect(m_segments, &QButtonGroup::idClicked, this, &ChecklistDetailSheet::setSelectedTab);
    return segmentRow;
}

// The stack's order is relied on by showData(): index 0 is the progress bar and index 1 the list.
QWidget *ChecklistDetailSheet::buildItemsPage()
{
    // Items: a progress indicator until the checklist is read.
    m_itemsStack = new QStackedWidget(this);
    auto *itemsLoading = new QWidget(this);
    auto *itemsLoadingLayout = new QVBoxLayout(itemsLoading);
    auto *progress = new QProgressBar(itemsLoading);
    progress->setObjectName(QStringLiteral("checklistDetailProgress"));
    // An empty range makes the bar a busy indicator, as the length of the read is not known.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(160);
    itemsLoadingLayout->addStretch(1);
    itemsLoadingLayout->addWidget(progress, 0, Qt::AlignCenter);
    itemsLoadingLayout->addStretch(1);
    m_itemsStack->addWidget(itemsLoading);
    m_items = detailList(QStringLiteral("checklistDetailItems"), this);
    m_items->setAccessibleName(L::Checklist::items());
    // A view does not take ownership of its delegate; the list is made its parent so that both are
    // deleted together.
    m_items->setItemDelegate(new ChecklistItemRowDelegate(m_items));
    m_itemsStack->addWidget(m_items);
    return m_itemsStack;
}

// Here the list is index 0 and the placeholder index 1, the reverse of the Items stack, where the
// list comes second.
QWidget *ChecklistDetailSheet::buildHistoryPage(const Theme &theme)
{
    // History: the runs, or a clock over "No history yet".
    m_historyStack = new QStackedWidget(this);
    m_historyList = detailList(QStringLiteral("checklistDetailHistory"), this);
    m_historyList->setAccessibleName(L::Checklist::history());
    m_historyList->setItemDelegate(new HistoryEntryRowDelegate(m_historyList));
    m_historyStack->addWidget(m_historyList);
    auto *empty = new QWidget(this);
    empty->setObjectName(QStringLiteral("checklistDetailNoHistory"));
    auto *emptyLayout = new QVBoxLayout(empty);
    emptyLayout->addStretch(1);
    auto *clock = new QLabel(empty);
    clock->setPixmap(SymbolIcon::pixmap(QStringLiteral("clock"), theme.textSecondary(), 40, devicePixelRatioF()));
    emptyLayout->addWidget(clock, 0, Qt::AlignCenter);
    emptyLayout->addWidget(new ChecklistCaption(L::Checklist::noHistory(), empty), 0, Qt::AlignCenter);
    emptyLayout->addStretch(1);
    m_historyStack->addWidget(empty);
    return m_historyStack;
}

// Builds only the empty boxes. showData() fills m_fileForm and m_branchRows, and clears them
// before each refill.
QWidget *ChecklistDetailSheet::buildSettingsPage()
{
    // Settings: the file and the branches.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("checklistDetailSettings"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *settings = new QWidget(scroll);
    auto *settingsLayout = new QVBoxLayout(settings);
    settingsLayout->setContentsMargins(16, 12, 16, 12);
    auto *fileBox = new QGroupBox(L::References::file(), settings);
    m_fileForm = new QFormLayout(fileBox);
    settingsLayout->addWidget(fileBox);
    auto *branchBox = new QGroupBox(L::Checklist::branches(), settings);
    m_branchRows = new QVBoxLayout(branchBox);
    settingsLayout->addWidget(branchBox);
    settingsLayout->addStretch(1);
    scroll->setWidget(settings);
    return scroll;
}

// The host window and the slug are read before accept(), so that nothing after the close depends
// on this sheet's members.
ChecklistRunSheet *ChecklistDetailSheet::openRun()
{
    if (!m_template)
        return nullptr;
    // The run takes the detail sheet's place on the window it opened over.
    QWidget *host = parentWidget();
    const QString slug = m_template->slug;
    accept();
    return ChecklistRunSheet::present(slug, host);
}

// Closes first and opens second, with the same copies taken beforehand as in openRun().
CreateProjectFromChecklistSheet *ChecklistDetailSheet::openCreateProject()
{
    if (!m_template)
        return nullptr;
    QWidget *host = parentWidget();
    const QString slug = m_template->slug;
    accept();
    return CreateProjectFromChecklistSheet::present(slug, host);
}

// Records the tab even when there are no pages, then brings the segment and the page into line
// with it. Called for clicks, by other code and at the end of showData().
void ChecklistDetailSheet::setSelectedTab(int tab)
{
    m_selectedTab = tab;
    if (!m_pages)
        return;
    // The group has no button for an unknown tab; the segment checked before then stays checked.
    if (QAbstractButton *button = m_segments->button(tab))
        button->setChecked(true);
    // QStackedWidget ignores an index it does not have and would go on showing the old page, so an
    // out-of-range tab such as 3 hides the stack instead. A later valid tab makes it visible
    // again.
    if (tab >= 0 && tab < m_pages->count()) {
        m_pages->setVisible(true);
        m_pages->setCurrentIndex(tab);
    } else {
        m_pages->setVisible(false);
    }
}

// Spontaneous show events come from the window system, for example when a minimised window is
// restored. Only a show asked for by the program reloads the data.
void ChecklistDetailSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        loadData();
}

void ChecklistDetailSheet::loadData()
{
    if (!m_template)
        return;
    // Numbers this load, so that its result can be told from that of a later one.
    const quint64 generation = ++m_generation;
    const QString slug = m_template->slug;
    // The sheet may be deleted while the read is running. The background part works only with the
    // copied slug and carries this pointer along; it is followed on the GUI thread alone, after a
    // null check.
    QPointer<ChecklistDetailSheet> self(this);
    runInBackground([self, generation, slug] {
        ChecklistService &service = ChecklistService::shared();
        const std::optional<Checklist> checklist = service.getChecklist(slug);
        const QList<HistoryEntry> history = service.getHistory(slug, 10);
        runOnMain(self, [self, generation, checklist, history] {
            // Drops a result that a newer load has overtaken: if load 2 starts before load 1 comes
            // back, m_generation is 2 and the result numbered 1 is ignored, whichever arrives
            // first.
            if (!self || generation != self->m_generation)
                return;
            self->m_checklist = checklist;
            self->m_history = history;
            // Counted and drawn before loaded() is emitted, so a listener finds the new count and
            // the filled pages.
            ++self->m_loadCount;
            self->showData();
            Q_EMIT self->loaded();
        });
    });
}

// Rebuilds every page from m_checklist and m_history, clearing the old rows first so that repeated
// loads do not add up. Needs the widgets that buildContent() makes.
void ChecklistDetailSheet::showData()
{
    m_items->clear();
    if (m_checklist) {
        // A branch badge names the branch by its title where the checklist
        // has it: halvornd's branch ids are derived hashes that mean nothing
        // to a reader.
        QHash<QString, QString> branchTitles;
        for (const ChecklistBranch &branch : m_checklist->branches)
            if (!branch.title.isEmpty())
                branchTitles.insert(branch.id, branch.title);
        for (const ChecklistItem &item : m_checklist->items) {
            // Passing the list to the constructor also appends the row, and the list owns it. The
            // whole item travels in ItemRole for the delegate to read.
            auto *row = new QListWidgetItem(item.title, m_items);
            row->setData(ChecklistItemRowDelegate::ItemRole, QVariant::fromValue(item));
            // The role is left unset for an item without a branch, or whose branch is missing or
            // untitled. With b1 titled "Travel" and b2 untitled, an item of b1 gets "Travel" and
            // an item of b2 gets no title.
            if (item.branchId && branchTitles.contains(*item.branchId))
                row->setData(ChecklistItemRowDelegate::BranchTitleRole, branchTitles.value(*item.branchId));
        }
    }
    m_itemsStack->setCurrentIndex(m_checklist ? 1 : 0);

    m_historyList->clear();
    for (const HistoryEntry &entry : m_history) {
        auto *row = new QListWidgetItem(HistoryEntryRowDelegate::completionText(entry), m_historyList);
        row->setData(HistoryEntryRowDelegate::EntryRole, QVariant::fromValue(entry));
    }
    m_historyStack->setCurrentIndex(m_history.isEmpty() ? 1 : 0);

    // removeRow() also deletes the row's label and field, so taking row 0 until none remain leaves
    // no widgets behind.
    while (m_fileForm->rowCount() > 0)
        m_fileForm->removeRow(0);
    if (m_checklist) {
        auto *file = new QLabel(m_checklist->file);
        file->setObjectName(QStringLiteral("checklistDetailFile"));
        file->setTextInteractionFlags(Qt::TextSelectableByMouse);
        file->setWordWrap(true);
        m_fileForm->addRow(L::Common::location(), file);
        auto *slug = new QLabel(m_checklist->slug);
        slug->setObjectName(QStringLiteral("checklistDetailSlug"));
        slug->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_fileForm->addRow(L::Checklist::slug(), slug);
    }

    // takeAt() only detaches the layout item. The row widget and the item are separate objects
    // here, and both have to be deleted.
    while (QLayoutItem *item = m_branchRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The group box that holds the layout; new rows need it as their parent.
    QWidget *box = m_branchRows->parentWidget();
    if (m_checklist && !m_checklist->branches.isEmpty()) {
        for (const ChecklistBranch &branch : m_checklist->branches) {
            auto *row = new QWidget(box);
            row->setObjectName(QStringLiteral("checklistDetailBranch"));
            auto *rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 2, 0, 2);
            rowLayout->addWidget(new QLabel(branch.title, row), 1);
            if (branch.repeatable) {
                auto *repeatable = new QLabel(L::Checklist::repeatable(), row);
                repeatable->setFont(TextStyle::caption());
                // Starts from the label's own palette so that only the text colour changes.
                QPalette palette = repeatable->palette();
                palette.setColor(QPalette::WindowText, NamedColor::purple());
                repeatable->setPalette(palette);
                rowLayout->addWidget(repeatable);
            }
            auto *count = new ChecklistCaption(QString::number(branch.itemCount) + QLatin1Char(' ') + L::Common::items(), row);
            count->setFont(TextStyle::caption());
            rowLayout->addWidget(count);
            m_branchRows->addWidget(row);
        }
    } else {
        auto *none = new ChecklistCaption(L::Checklist::noBranches(), box);
        none->setObjectName(QStringLiteral("checklistDetailNoBranches"));
        m_branchRows->addWidget(none);
    }
    // Applies the remembered tab again, so a reload leaves the reader on the page they had chosen.
    setSelectedTab(m_selectedTab);
}

#include "moc_ChecklistDetailSheet.cpp"
