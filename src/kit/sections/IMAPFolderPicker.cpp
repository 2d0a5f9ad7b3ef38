/*
 * A modal sheet that lists the mail folders known from the inbox sources and hands the chosen one
 * to a callback. The constructor builds the widgets and then calls loadFolders(), which fills
 * m_folders from the store. rebuildList() derives the rows of m_model from m_folders and the
 * current search text, and runs again whenever that text changes. A click or activation carries
 * the row's folder id to choose(), which finds the folder in m_folders, calls the callback and
 * accepts the sheet.
 */
#include "kit/sections/IMAPFolderPicker.h"

#include "base/L.h"
#include "data/inboxsources/InboxSourcesStore.h"
#include "kit/Contrast.h"
#include "kit/NamedColor.h"
#include "kit/SheetHeader.h"
#include "kit/SymbolIcon.h"
#include "kit/sections/IMAPFolderList.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These roles are the contract between rebuildList(), which writes them, and the delegate and
// click handlers, which read them. Folder rows never set isGroupRole; a missing value reads as
// false.
constexpr int folderIdRole = Qt::UserRole + 1;
constexpr int isGroupRole = Qt::UserRole + 2;
constexpr int unreadRole = Qt::UserRole + 3;
constexpr int totalRole = Qt::UserRole + 4;

// Folder rows get their counts at the right end: the unread badge when there
// is unread mail, then the total.
class FolderRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Lets the base class draw icon and name in a narrowed rectangle, then draws the counts in the
    // strip left free on the right, so a long name cannot run beneath them.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem o = option;
        if (index.data(isGroupRole).toBool()) {
            // Headers cannot be chosen, so they show no hover effect although the list tracks the
            // mouse.
            o.state &= ~QStyle::State_MouseOver;
            QStyledItemDelegate::paint(painter, o, index);
            return;
        }
        const QString total = QString::number(index.data(totalRole).toUInt());
        const quint32 unread = index.data(unreadRole).toUInt();
        QFont small = option.font;
        small.setPointSizeF(option.font.pointSizeF() * 0.85);
        const QFontMetrics fm(small);
        const int totalW = fm.horizontalAdvance(total);
        const QString unreadText = QString::number(unread);
        // The 12 pixels are padding, 6 on each side of the number; without unread mail the badge
        // takes no room.
        const int badgeW = unread > 0 ? fm.horizontalAdvance(unreadText) + 12 : 0;
        // The 16 pixels cover the 8 pixel right margin, the 6 pixel gap before the total and 2
        // pixels to spare. With a total 20 wide and a badge 24 wide, the name gives up 60 pixels.
        o.rect.setRight(o.rect.right() - totalW - badgeW - 16);
        QStyledItemDelegate::paint(painter, o, index);
        // The painter is shared with the rows drawn after this one, so font, pen, brush and render
        // hint must be put back.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setFont(small);
        // Starts from the full option.rect, not the narrowed copy, because the counts belong in
        // the part cut off above.
        QRect r = option.rect.adjusted(0, 0, -8, 0);
        painter->setPen(NamedColor::secondary());
        painter->drawText(r, Qt::AlignRight | Qt::AlignVCenter, total);
        if (unread > 0) {
            // Placed from the right edge inwards: with r.right() at 480, a total 20 wide and a
            // badge 24 wide, the badge starts at 430 and ends 6 pixels before the total.
            const QRect badge(r.right() - totalW - 6 - badgeW, r.center().y() - fm.height() / 2 - 2, badgeW,
                              fm.height() + 4);
            painter->setPen(Qt::NoPen);
            painter->setBrush(NamedColor::blue());
            painter->drawRoundedRect(badge, 10, 10);
            painter->setPen(Contrast::textOn(NamedColor::blue()));
            painter->drawText(badge, Qt::AlignCenter, unreadText);
        }
        painter->restore();
    }
};

// Builds a page with an icon above its lines of text, held in the middle by equal stretches above
// and below. The first line keeps the normal font size, later ones shrink to 85 percent as hints.
QWidget *centredMessage(const QString &symbol, const QColor &color, const QStringList &lines, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    auto *icon = new QLabel(page);
    icon->setPixmap(SymbolIcon::pixmap(symbol, color, 40, page->devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    for (int i = 0; i < lines.size(); ++i) {
        auto *label = new QLabel(lines.at(i), page);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, NamedColor::secondary());
        label->setPalette(p);
        if (i > 0) {
            QFont f = label->font();
            f.setPointSizeF(f.pointSizeF() * 0.85);
            label->setFont(f);
        }
        column->addWidget(label);
    }
    column->addStretch(1);
    return page;
}

} // namespace

// A null store means that loadFolders() falls back to the shared one. The callback may be empty;
// choose() then just accepts the sheet.
IMAPFolderPicker::IMAPFolderPicker(std::function<void(const IMAPLinkedFolder &)> onSelect, QWidget *parent,
                                   InboxSourcesStore *store)
    : Sheet(parent)
    , m_onSelect(std::move(onSelect))
    , m_store(store)
{
    setObjectName(QStringLiteral("IMAPFolderPicker"));
    setWindowTitle(L::Email::linkEmailFolder());
    setWindowModality(Qt::WindowModal);
    setFixedSize(500, 600);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    layout->addWidget(new SheetHeader(nullptr, L::Email::linkEmailFolder(), this));

    auto *searchOuter = new QHBoxLayout;
    searchOuter->setContentsMargins(16, 8, 16, 8);
    auto *searchBox = new QFrame(this);
    searchBox->setObjectName(QStringLiteral("searchBox"));
    QColor tint = NamedColor::secondary();
    tint.setAlphaF(0.1);
    // HexArgb keeps the 10 percent alpha in the colour name, which the default format would drop.
    // The id selector keeps the background off the child widgets.
    searchBox->setStyleSheet(QStringLiteral("#searchBox { background: %1; border-radius: 8px; }").arg(tint.name(QColor::HexArgb)));
    auto *searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(8, 8, 8, 8);
    auto *glass = new QLabel(searchBox);
    glass->setPixmap(SymbolIcon::pixmap(QStringLiteral("magnifyingglass"), NamedColor::secondary(), 14, devicePixelRatioF()));
    m_search = new QLineEdit(searchBox);
    m_search->setObjectName(QStringLiteral("folderSearch"));
    m_search->setPlaceholderText(L::Placeholder::searchFolders());
    m_search->setAccessibleName(L::Placeholder::searchFolders());
    m_search->setFrame(false);
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    m_clear = new QToolButton(searchBox);
    m_clear->setObjectName(QStringLiteral("clearSearch"));
    m_clear->setAutoRaise(true);
    m_clear->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("xmark.circle.fill"), NamedColor::secondary(), 14, devicePixelRatioF())));
    m_clear->hide();
    searchRow->addWidget(glass);
    searchRow->addWidget(m_search, 1);
    searchRow->addWidget(m_clear);
    searchOuter->addWidget(searchBox);
    layout->addLayout(searchOuter);
    // textChanged also fires for changes made in code, so typing, the clear button and
    // setSearchText() all refresh the list through this one handler.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_clear->setVisible(!text.isEmpty());
        rebuildList();
    });
    connect(m_clear, &QToolButton::clicked, m_search, &QLineEdit::clear);

    // rebuildList() picks pages by number, so the order of insertion is fixed: 0 is the loading
    // text, 1 the message for no accounts, 2 the folder list.
    m_stack = new QStackedWidget(this);
    auto *loading = new QLabel(L::Email::loadingIMAPMailboxes(), m_stack);
    loading->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(loading);
    m_stack->addWidget(centredMessage(QStringLiteral("envelope"), NamedColor::secondary(),
                                      {L::Email::noIMAPAccounts(), L::Email::addIMAPAccountsHint()}, m_stack));
    m_list = new QListView(m_stack);
    m_list->setObjectName(QStringLiteral("folderList"));
    m_list->setAccessibleName(L::Email::linkEmailFolder());
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setMouseTracking(true);
    // The view does not take ownership of a delegate, so the list is made its parent to have it
    // deleted.
    m_list->setItemDelegate(new FolderRowDelegate(m_list));
    m_model = new QStandardItemModel(this);
    m_list->setModel(m_model);
    m_stack->addWidget(m_list);
    layout->addWidget(m_stack, 1);
    QHBoxLayout *footer = Sheet::addFooterRow(layout);
    footer->addStretch(1);
    Sheet::placeButtons(footer, makeCancel(QStringLiteral("pickerCancel"), {}), {});
    // Header rows are enabled and therefore report clicks too, hence the test before choosing.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        if (!index.data(isGroupRole).toBool())
            choose(index.data(folderIdRole).toString());
    });
    // Gives the keyboard the same path, such as Return on the current row.
    connect(m_list, &QListView::activated, this, [this](const QModelIndex &index) {
        if (!index.data(isGroupRole).toBool())
            choose(index.data(folderIdRole).toString());
    });

    // Must come last, since it reaches rebuildList(), which uses the search field, the stack, the
    // list and the model.
    loadFolders();
}

// Takes a snapshot: m_folders holds its own list, so later changes in the store show up only when
// this runs again.
void IMAPFolderPicker::loadFolders()
{
    // The sources are kept in memory by the store; nothing here waits.
    InboxSourcesStore &store = m_store ? *m_store : InboxSourcesStore::shared();
    const QList<InboxSource> sources = store.sources();
    // Counts every e-mail source, including those build() skips: 5 found with 2 skipped are logged
    // as 3 converted.
    int email = 0;
    for (const InboxSource &s : sources)
        email += s.type == InboxSource::SourceType::email;
    qInfo().noquote() << QStringLiteral("[IMAPFolderPicker] Found %1 configured email sources").arg(email);
    const IMAPFolderList::Built built = IMAPFolderList::build(sources);
    for (const QString &name : built.skipped)
        qInfo().noquote() << QStringLiteral("[IMAPFolderPicker] Skipping source %1 - missing IMAP fields").arg(name);
    qInfo().noquote() << QStringLiteral("[IMAPFolderPicker] Converted %1 IMAP folders from inbox sources")
                             .arg(built.folders.size());
    // Stays unfiltered, so that clearing the search can bring every folder back.
    m_folders = built.folders;
    rebuildList();
}

// Rebuilds all rows from scratch, each account header followed by its folders.
void IMAPFolderPicker::rebuildList()
{
    m_model->clear();
    // Tests the unfiltered list, so a search without hits leaves an empty list page instead of
    // claiming that there are no accounts.
    if (m_folders.isEmpty()) {
        m_stack->setCurrentIndex(1);
        return;
    }
    m_stack->setCurrentIndex(2);
    const auto groups = IMAPFolderList::grouped(IMAPFolderList::filtered(m_folders, m_search->text()));
    for (const auto &[account, folders] : groups) {
        auto *header = new QStandardItem(account);
        // Enabled but not selectable, so the header is drawn normally yet never becomes the
        // selection. Setting the flags outright also drops the editable flag that a standard item
        // has by default.
        header->setFlags(Qt::ItemIsEnabled);
        header->setData(true, isGroupRole);
        QFont f = m_list->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        header->setFont(f);
        header->setForeground(NamedColor::secondary());
        m_model->appendRow(header);
        for (const IMAPLinkedFolder &folder : folders) {
            auto *item = new QStandardItem(folder.mailbox.name);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            item->setIcon(QIcon(SymbolIcon::pixmap(IMAPFolderList::folderIcon(folder.mailbox.name), NamedColor::blue(),
                                                   16, devicePixelRatioF())));
            // The id is what ties a row back to its entry in m_folders when choose() is called.
            item->setData(folder.id(), folderIdRole);
            // build() sets neither count, so both carry the defaults of the mailbox.
            item->setData(folder.mailbox.unreadCount, unreadRole);
            item->setData(folder.mailbox.totalCount, totalRole);
            item->setData(folder.id(), Qt::AccessibleDescriptionRole);
            m_model->appendRow(item);
        }
    }
}

// The list is already rebuilt when this returns, because the signal is handled directly. Setting
// the same text again emits nothing and leaves the rows as they are.
void IMAPFolderPicker::setSearchText(const QString &text)
{
    m_search->setText(text);
}

// Reads the model, so the ids come in display order, grouped by account and with the search
// applied, headers left out.
QStringList IMAPFolderPicker::shownFolderIds() const
{
    QStringList ids;
    for (int i = 0; i < m_model->rowCount(); ++i)
        if (!m_model->item(i)->data(isGroupRole).toBool())
            ids << m_model->item(i)->data(folderIdRole).toString();
    return ids;
}

// Searches m_folders and not the visible rows, so a folder hidden by the search can still be
// chosen. If two folders share an id the first one is taken; an unknown id returns false and
// leaves the sheet open.
bool IMAPFolderPicker::choose(const QString &folderId)
{
    for (const IMAPLinkedFolder &folder : m_folders) {
        if (folder.id() != folderId)
            continue;
        // Calling an empty std::function would throw. The callback runs before accept(), so it has
        // the folder before the sheet reports its result.
        if (m_onSelect)
            m_onSelect(folder);
        accept();
        return true;
    }
    return false;
}

#include "moc_IMAPFolderPicker.cpp"
