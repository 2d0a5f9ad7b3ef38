/*
 * Switches a two-page stack between a fixed placeholder and a scrolling page whose column
 * showDetail rebuilds from nothing each time. showDetail empties the column and then appends the
 * parts from top to bottom, so the order of its calls is the order on screen. The helpers make
 * many widgets without a parent; these get one when their layout is added to a layout that already
 * sits on a widget. Theme colours are read while building, so the finished parts keep them until
 * the next showDetail.
 */
#include "settings/AreaDetailPane.h"

#include "base/L.h"
#include "kit/GTDStateStyle.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "settings/AreaStatBox.h"
#include "settings/SecondaryLabel.h"
#include "settings/SettingsRowDelegate.h"

#include <QFontDatabase>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// takeAt hands the item over to the caller, so it has to be deleted here, and its widget
// separately, because a layout item does not own its widget. Nested layouts are emptied by
// recursion first; otherwise their widgets would remain as children of the page and show among the
// new ones. For a nested layout the item is the layout itself, so deleting the item ends it as
// well.
void clearAreaDetailLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            delete widget;
        else if (QLayout *child = item->layout())
            clearAreaDetailLayout(child);
        delete item;
    }
}

QLabel *areaDetailIcon(const QString &glyph, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    // A glyph that maps to a symbol is drawn as a pixmap in the theme's text colour. Otherwise the
    // glyph itself becomes the label's text at the same size, so an icon given as an emoji still
    // shows.
    if (const auto symbol = SettingsRowDelegate::symbolFor(glyph, QStringLiteral("folder")))
        label->setPixmap(SymbolIcon::pixmap(*symbol, ThemeAwareView::themeFor(parent).text(), size,
                                            parent->devicePixelRatioF()));
    else {
        label->setText(glyph);
        label->setFont(TextStyle::scaled(size));
    }
    return label;
}

} // namespace

AreaDetailPane::AreaDetailPane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("areaDetail"));
    m_stack = new QStackedWidget(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_stack);

    auto *placeholder = new SecondaryLabel(L::Settings::selectAreaToView(), m_stack);
    placeholder->setObjectName(QStringLiteral("areaPlaceholder"));
    placeholder->setAlignment(Qt::AlignCenter);
    // The pages are addressed by index: this one is 0 and the scroll area added below is 1.
    // showsDetail, showPlaceholder and showDetail rely on that order.
    m_stack->addWidget(placeholder);

    auto *scroll = new QScrollArea(m_stack);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The detail follows the pane's width; its texts wrap.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_content = new QWidget(scroll);
    m_column = new QVBoxLayout(m_content);
    m_column->setSpacing(16);
    scroll->setWidget(m_content);
    m_stack->addWidget(scroll);
}

bool AreaDetailPane::showsDetail() const
{
    return m_stack->currentIndex() == 1;
}

void AreaDetailPane::showPlaceholder()
{
    // The previous detail stays built on the hidden page, so editButton() can still return its
    // button.
    m_stack->setCurrentIndex(0);
}

// Returns the frame for the caller to place and hands out its inner column through `content`,
// which must not be null. The heading is already in that column, so whatever the caller adds
// appears below it.
QWidget *AreaDetailPane::box(const QString &title, int spacing, QVBoxLayout **content)
{
    auto *frame = new QFrame(m_content);
    frame->setObjectName(QStringLiteral("areaBox"));
    QColor fill = ThemeAwareView::themeFor(this).textSecondary();
    // A faint tint of the text colour suits light and dark themes alike. HexArgb carries the alpha
    // into the style sheet, where 0.08 becomes 14 in hex; a name without alpha would give an
    // opaque box.
    fill.setAlphaF(0.08);
    // The object name in the selector matters: QLabel is a QFrame too, so a bare QFrame rule would
    // also paint the labels inside the box.
    frame->setStyleSheet(QStringLiteral("QFrame#areaBox { background: %1; border-radius: 8px; }")
                             .arg(fill.name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(12, 8, 12, 8);
    column->setSpacing(spacing);
    auto *heading = new QLabel(title, frame);
    heading->setFont(TextStyle::headline());
    column->addWidget(heading);
    *content = column;
    return frame;
}

void AreaDetailPane::addConfigurationRow(QVBoxLayout *box, const QString &symbol, const QColor &color,
                                         const QString &title, const QStringList &lines, const QString &empty,
                                         bool monospaced)
{
    auto *row = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(SymbolIcon::pixmap(symbol, color, 14, devicePixelRatioF()));
    icon->setFixedWidth(20);
    icon->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    auto *heading = new SecondaryLabel(title);
    heading->setFont(TextStyle::caption());
    column->addWidget(heading);
    QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : TextStyle::caption();
    // The system's fixed font comes in its own size, so it is brought to the caption size to match
    // the other rows.
    font.setPointSizeF(TextStyle::caption().pointSizeF());
    // With no values the `empty` text takes their place, so the row does not end at its heading;
    // the loop below then adds nothing.
    if (lines.isEmpty()) {
        auto *label = new SecondaryLabel(empty);
        label->setFont(font);
        column->addWidget(label);
    }
    for (const QString &line : lines) {
        auto *label = new QLabel(line);
        label->setFont(font);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(label);
    }
    row->addLayout(column, 1);
    // Adding the row to a box that already sits on a frame gives the labels made above that frame
    // as their parent.
    box->addLayout(row);
}

void AreaDetailPane::addListSection(const QString &title, const QString &symbol, const QString &marker,
                                    const QStringList &lines)
{
    // Returning before anything is built keeps a heading without entries off the page.
    if (lines.isEmpty())
        return;
    auto *section = new QVBoxLayout;
    section->setSpacing(6);
    auto *header = new QHBoxLayout;
    auto *icon = new QLabel;
    icon->setPixmap(SymbolIcon::pixmap(symbol, ThemeAwareView::themeFor(this).text(), 14, devicePixelRatioF()));
    auto *heading = new QLabel(title);
    heading->setFont(TextStyle::headline());
    header->addWidget(icon);
    header->addWidget(heading, 1);
    section->addLayout(header);
    for (const QString &line : lines) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(8, 0, 0, 0);
        // The marker is a label of its own, so the wrapped lines of a long text line up under the
        // text and not under the marker, which stays at the first line.
        auto *bullet = new SecondaryLabel(marker);
        auto *text = new QLabel(line);
        text->setWordWrap(true);
        row->addWidget(bullet, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        section->addLayout(row);
    }
    m_column->addLayout(section);
}

void AreaDetailPane::showDetail(const std::optional<ConfigAreaItem> &area, const AreaDetail &detail)
{
    clearAreaDetailLayout(m_column);
    // The clearing has just deleted the button this pointed to. It is set again only when an area
    // is given, so editButton() returns null for a detail without one.
    m_edit = nullptr;

    auto *header = new QHBoxLayout;
    if (area) {
        header->addWidget(areaDetailIcon(area->icon, 24, m_content));
        auto *title = new QLabel(detail.name, m_content);
        title->setObjectName(QStringLiteral("areaTitle"));
        title->setFont(TextStyle::title2());
        header->addWidget(title);
        header->addStretch(1);
        m_edit = new QPushButton(L::Common::edit(), m_content);
        m_edit->setObjectName(QStringLiteral("editArea"));
        connect(m_edit, &QPushButton::clicked, this, &AreaDetailPane::editRequested);
        header->addWidget(m_edit);
        m_column->addLayout(header);
        auto *folder = new QHBoxLayout;
        folder->addWidget(new SecondaryLabel(L::Settings::directory(), m_content));
        auto *dir = new QLabel(area->dir, m_content);
        dir->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        // A long folder is cut at the pane's edge; the tooltip has it whole.
        dir->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        dir->setToolTip(area->dir);
        folder->addWidget(dir, 1);
        m_column->addLayout(folder);
    } else {
        // The header was made without a parent; adding it, though empty, makes m_column its owner,
        // so the next clearing frees it.
        m_column->addLayout(header);
    }
    if (!detail.description.isEmpty()) {
        auto *description = new SecondaryLabel(detail.description, m_content);
        description->setObjectName(QStringLiteral("areaDescription"));
        description->setWordWrap(true);
        m_column->addWidget(description);
    }

    QVBoxLayout *stats = nullptr;
    m_column->addWidget(box(L::Settings::statistics(), 8, &stats));
    // Two by two, so that a narrow settings window shows all four.
    auto *statGrid = new QGridLayout;
    statGrid->setHorizontalSpacing(16);
    statGrid->setVerticalSpacing(8);
    const struct {
        QString title;
        qint64 count;
        const char *symbol;
        QColor color;
    } statBoxes[] = {
        {L::text(QStringLiteral("areas.cardProjects")), detail.projectCount, "folder.fill", NamedColor::pink()},
        {L::text(QStringLiteral("settings.active")), detail.activeProjectCount, "play.circle.fill", NamedColor::green()},
        {L::text(QStringLiteral("areas.cardTasks")), detail.taskCount, "checklist", NamedColor::blue()},
        {GTDStateStyle::localizedStateName(QStringLiteral("NEXT")), detail.nextActionCount, "bolt.fill",
         NamedColor::orange()},
    };
    int cell = 0;
    for (const auto &stat : statBoxes) {
        // Row and column come from the running number: cells 0 to 3 land at (0,0), (0,1), (1,0)
        // and (1,1).
        statGrid->addWidget(new AreaStatBox(stat.title, stat.count, QString::fromLatin1(stat.symbol), stat.color),
                            cell / 2, cell % 2);
        ++cell;
    }
    // Column 2 holds nothing. As the only one with a stretch it takes the spare width and keeps
    // the boxes together at the left.
    statGrid->setColumnStretch(2, 1);
    stats->addLayout(statGrid);

    QVBoxLayout *configuration = nullptr;
    m_column->addWidget(box(L::Settings::configuration(), 10, &configuration));
    // The folder is put into a list only when it is set: a list with one empty string would count
    // as a value and suppress the "not set" text.
    addConfigurationRow(configuration, QStringLiteral("folder.fill"), NamedColor::blue(), L::Settings::directory(),
                        detail.directory.isEmpty() ? QStringList() : QStringList{detail.directory},
                        L::text(QStringLiteral("settings.notSet")), true);
    addConfigurationRow(configuration, QStringLiteral("calendar"), NamedColor::red(), L::Settings::calendarsForGTD(),
                        detail.calendars, L::Settings::noneAssigned(), false);
    addConfigurationRow(configuration, QStringLiteral("person.2.fill"), NamedColor::purple(),
                        L::Settings::delegatesTitle(), detail.delegates, L::Settings::noneAssigned(), false);
    addConfigurationRow(configuration, QStringLiteral("envelope.fill"), QColor(0x32, 0xAD, 0xE6),
                        L::Settings::emailFolders(), detail.imapFolders, L::Settings::noneConfigured(), true);

    auto *divider = new QFrame(m_content);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    m_column->addWidget(divider);
    addListSection(L::Settings::responsibilities(), QStringLiteral("checkmark.circle"), QStringLiteral("•"),
                   detail.responsibilities);
    addListSection(L::Settings::standards(), QStringLiteral("star"), QStringLiteral("•"), detail.standards);
    addListSection(L::Settings::reviewQuestions(), QStringLiteral("questionmark.circle"), QStringLiteral("?"),
                   detail.reviewQuestions);
    // Takes up the height left over, so a short detail stays at the top. It is an item with
    // neither widget nor layout, which clearAreaDetailLayout simply deletes.
    m_column->addStretch(1);
    // Switched to last, when the page is complete.
    m_stack->setCurrentIndex(1);
}

#include "moc_AreaDetailPane.cpp"
