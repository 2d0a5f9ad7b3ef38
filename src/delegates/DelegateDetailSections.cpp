/*
 * Builds the parts that the detail view stacks in its layout: the header, the counters and a
 * tinted card per section. As a friend of the view, each builder reads the view's private members,
 * parents its widget to m_content and returns it for the caller to place. buildCounters and
 * buildProjects also append to the view's tile and row lists, which rebuild empties beforehand.
 * The widgets keep no state of the view: their actions call back into it, and it then builds new
 * ones.
 */
#include "delegates/DelegateDetailSections.h"

#include "base/L.h"
#include "delegates/DelegateDetailExpandedView.h"
#include "delegates/DelegateProjectRowInteractive.h"
#include "delegates/DelegateRules.h"
#include "delegates/DelegateStatTile.h"
#include "delegates/DelegateSymbols.h"
#include "home/HomeStyle.h"
#include "kit/Contrast.h"
#include "kit/NamedColor.h"
#include "kit/SchedulerPresenter.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor indigo(88, 86, 214);
const QColor gray(128, 128, 128);

// `text` as it reads on a card tinted with `tint` at 5 % over the page:
// darkened (or lightened) only where it would be too faint there. `under`
// is a fill laid on the card between it and the text.
QColor onCard(const QColor &text, const QColor &tint, const QWidget *view, const QColor &under = QColor())
{
    // Works out the colour that the text really lies on. On a white page, a tint of gray 128 at 5
    // % gives 0.95 * 255 + 0.05 * 128, about 249.
    QColor surface = Contrast::over(HomeStyle::withAlpha(tint, 0.05), ThemeAwareView::themeFor(view).background());
    // A default QColor is invalid, which here means that there is no extra layer.
    if (under.isValid())
        surface = Contrast::over(under, surface);
    return Contrast::readable(text, surface);
}

} // namespace

QPixmap DelegateDetailSections::avatarPixmap(const QString &initials, qreal ratio, const QColor &surface)
{
    // The initials cross a gradient from 30 % to 10 % blue, so the ink has to be readable at both
    // ends. Each pass starts from the ink the last one left, and the third checks the 10 % end
    // again in case the 30 % pass changed it. The large-text limit applies because the letters are
    // drawn at size 32.
    QColor ink = NamedColor::blue();
    for (const double alpha : {0.1, 0.3, 0.1})
        ink = Contrast::readable(ink, Contrast::over(HomeStyle::withAlpha(NamedColor::blue(), alpha), surface),
                                 Contrast::largeText);
    // Sized in device pixels but painted in logical ones: a ratio of 2 gives 160 by 160 pixels,
    // while the drawing below still works in an 80 by 80 square. The ratio has to be set before
    // the painter starts.
    QPixmap pixmap(QSize(80, 80) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content. Clearing it lets the card show through in the corners
    // outside the circle.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient gradient(0, 0, 80, 80);
    gradient.setColorAt(0, HomeStyle::withAlpha(NamedColor::blue(), 0.3));
    gradient.setColorAt(1, HomeStyle::withAlpha(NamedColor::blue(), 0.1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(QRectF(0, 0, 80, 80));
    painter.setPen(ink);
    painter.setFont(HomeStyle::font(32, QFont::DemiBold, false));
    painter.drawText(QRectF(0, 0, 80, 80), Qt::AlignCenter, initials);
    return pixmap;
}

// A rounded card tinted with the section's colour.
QFrame *DelegateDetailSections::sectionCard(const QString &name, const QColor &color, double opacity, QWidget *parent)
{
    auto *card = new QFrame(parent);
    // The name doubles as the style selector, which keeps the background and rounding off the
    // child widgets. Renaming the card later would lose its style.
    card->setObjectName(name);
    const QColor tint = HomeStyle::withAlpha(color, opacity);
    // The style sheet takes alpha from 0 to 255, so an opacity of 0.05 is written as about 13.
    card->setStyleSheet(QStringLiteral("#%1 { background: rgba(%2,%3,%4,%5); border-radius: 12px; }")
                            .arg(name)
                            .arg(tint.red())
                            .arg(tint.green())
                            .arg(tint.blue())
                            .arg(tint.alpha()));
    return card;
}

QLabel *DelegateDetailSections::textLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    // WindowText is the role a QLabel draws its text with. Changing it in a copy of the palette
    // leaves the other roles as they were.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QWidget *DelegateDetailSections::sectionHeader(const QString &symbol, const QString &title, const QColor &color, QWidget *trailing,
                               QWidget *parent)
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    const QFont font = TextStyle::headline();
    auto *icon = new QLabel(header);
    icon->setPixmap(DelegateSymbols::pixmap(symbol, color, QFontMetrics(font).height() - 2, parent));
    row->addWidget(icon);
    // The title takes the section's colour adjusted for the card's tint, while the icon keeps the
    // plain colour.
    row->addWidget(textLabel(title, font, onCard(color, color, parent), header));
    row->addStretch(1);
    if (trailing) {
        // Callers create the trailing widget without a parent. From here the header owns it, and
        // it is deleted along with the header.
        trailing->setParent(header);
        row->addWidget(trailing);
    }
    return header;
}

QLabel *DelegateDetailSections::unreadBadge(qint64 count, QWidget *parent)
{
    auto *badge = new QLabel(QString::number(count), parent);
    badge->setObjectName(QStringLiteral("unreadBadge"));
    QFont font = TextStyle::caption();
    font.setWeight(QFont::DemiBold);
    badge->setFont(font);
    // The numbers decide which argument goes where, not the order in the text: the first argument
    // is the background %1, the second the text colour %2.
    badge->setStyleSheet(QStringLiteral("#unreadBadge { color: %2; background: %1; border-radius: 6px; "
                                        "padding: 4px 8px; }")
                             .arg(NamedColor::red().name(), Contrast::textOn(NamedColor::red()).name()));
    return badge;
}

QWidget *DelegateDetailSections::buildHeader(DelegateDetailExpandedView *view)
{
    auto *card = sectionCard(QStringLiteral("delegateHeaderCard"), NamedColor::blue(), 0.05, view->m_content);
    // Adds the border by replacing a piece of the style that sectionCard wrote. The searched text
    // must match it to the letter: if the radius there changes, nothing is replaced and the border
    // disappears without an error. An alpha of 51 out of 255 is 20 %.
    card->setStyleSheet(card->styleSheet().replace(QStringLiteral("border-radius: 12px;"),
                                                   QStringLiteral("border-radius: 12px; border: 1px solid rgba(%1,%2,%3,51);")
                                                       .arg(NamedColor::blue().red())
                                                       .arg(NamedColor::blue().green())
                                                       .arg(NamedColor::blue().blue())));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    auto *avatar = new QLabel(card);
    avatar->setObjectName(QStringLiteral("delegateAvatar"));
    avatar->setFixedSize(80, 80);
    // The same 5 % blue over the page as the card itself, so the initials are matched to what lies
    // behind the translucent circle.
    const QColor cardSurface = Contrast::over(HomeStyle::withAlpha(NamedColor::blue(), 0.05),
                                              ThemeAwareView::themeFor(view).background());
    avatar->setPixmap(avatarPixmap(view->delegateInitials(), view->devicePixelRatioF(), cardSurface));
    // The initials are painted into the pixmap, so a screen reader would find no text without
    // this.
    avatar->setAccessibleName(view->delegateInitials());
    row->addWidget(avatar);

    auto *names = new QVBoxLayout;
    names->setSpacing(4);
    QFont titleFont = TextStyle::title2();
    titleFont.setBold(true);
    auto *name = textLabel(view->m_delegate.name, titleFont, HomeStyle::primary(view), card);
    name->setObjectName(QStringLiteral("delegateName"));
    // By default a QLabel guesses whether its text is rich text. This shows a name containing
    // markup characters as typed.
    name->setTextFormat(Qt::PlainText);
    names->addWidget(name);
    auto *line = new QHBoxLayout;
    line->setSpacing(8);
    const QColor secondary = HomeStyle::secondary(view);
    const int caption = QFontMetrics(TextStyle::caption()).height();
    auto *personIcon = new QLabel(card);
    personIcon->setPixmap(DelegateSymbols::pixmap(QStringLiteral("person.circle.fill"), secondary, caption, view));
    line->addWidget(personIcon);
    line->addWidget(textLabel(L::Delegates::delegate(), TextStyle::caption(), secondary, card));
    line->addStretch(1);
    auto *edit = new QToolButton(card);
    edit->setObjectName(QStringLiteral("delegateEdit"));
    edit->setAutoRaise(true);
    edit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    edit->setText(L::Common::edit());
    edit->setAccessibleName(L::Delegates::editDelegate());
    edit->setFont(TextStyle::caption());
    // The link's blue as it reads on the card's blue tint.
    const QColor link = onCard(NamedColor::blue(), NamedColor::blue(), view);
    edit->setIcon(QIcon(DelegateSymbols::pixmap(QStringLiteral("pencil"), link, caption, view)));
    edit->setStyleSheet(QStringLiteral("QToolButton { color: %1; }").arg(link.name()));
    // The button disappears with each rebuild, but the view stays, so it is the view that opens
    // the sheet.
    QObject::connect(edit, &QToolButton::clicked, view, [view] { view->openEditSheet(); });
    line->addWidget(edit);
    names->addLayout(line);
    row->addLayout(names);
    row->addStretch(1);

    const qint64 unread = view->totalUnreadEmails();
    // The column is left out at 0. The Unread tile shows that case, and it can also tell unknown
    // from zero.
    if (unread > 0) {
        auto *column = new QVBoxLayout;
        column->setSpacing(2);
        QFont big = TextStyle::title3();
        big.setBold(true);
        auto *count = textLabel(QString::number(unread), big, NamedColor::red(), card);
        count->setObjectName(QStringLiteral("headerUnread"));
        count->setAlignment(Qt::AlignCenter);
        column->addWidget(count);
        auto *label = textLabel(L::Delegates::unread(), TextStyle::caption2(), secondary, card);
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
        row->addLayout(column);
    }
    return card;
}

QWidget *DelegateDetailSections::buildCounters(DelegateDetailExpandedView *view)
{
    auto *box = new QWidget(view->m_content);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    // A delegate has one area or none, so this counter is 0 or 1.
    const qint64 areaCount = DelegateRules::areaOf(view->m_delegate) ? 1 : 0;
    auto *unread = new DelegateStatTile(L::Delegates::unread(), view->totalUnreadEmails(), QStringLiteral("envelope.fill"),
                                        NamedColor::red(), box);
    unread->setObjectName(QStringLiteral("tileUnread"));
    // Unknown, not zero, while the linked mailboxes are read or when they
    // could not be.
    unread->setUnknown((view->m_mailUnavailable || !view->m_mailKnown) && !view->m_delegate.imapFolderIds.isEmpty());
    auto *projects = new DelegateStatTile(L::Delegates::projects(), view->assignedProjects().size(),
                                          QStringLiteral("folder.fill"), NamedColor::blue(), box);
    projects->setObjectName(QStringLiteral("tileProjects"));
    projects->setUnknown(!view->m_projectsKnown);
    auto *areas = new DelegateStatTile(L::Delegates::areas(), areaCount, QStringLiteral("map.circle.fill"), indigo, box);
    areas->setObjectName(QStringLiteral("tileAreas"));
    // Appended in the order shown. The equal stretch gives the three tiles the same share of the
    // width.
    for (DelegateStatTile *tile : {unread, projects, areas}) {
        view->m_tiles.append(tile);
        row->addWidget(tile, 1);
    }
    layout->addLayout(row);
    // The warning is for mail that could not be read. While the mailboxes are still being read,
    // m_mailKnown is false and the tile is marked unknown without a warning. A delegate with no
    // linked mailboxes gets neither.
    if (view->m_mailUnavailable && !view->m_delegate.imapFolderIds.isEmpty()) {
        auto *warning = textLabel(L::Delegates::mailUnavailable(), TextStyle::caption(), NamedColor::red(), box);
        warning->setObjectName(QStringLiteral("mailUnavailable"));
        warning->setWordWrap(true);
        layout->addWidget(warning);
    }
    return box;
}

QWidget *DelegateDetailSections::buildProjects(DelegateDetailExpandedView *view, const QList<ProjectEntry> &assigned)
{
    auto *card = sectionCard(QStringLiteral("ownedProjectsCard"), NamedColor::blue(), 0.05, view->m_content);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    QFont countFont = TextStyle::title3();
    countFont.setWeight(QFont::DemiBold);
    auto *count = textLabel(QString::number(assigned.size()), countFont, onCard(NamedColor::blue(), NamedColor::blue(), view),
                            nullptr);
    layout->addWidget(sectionHeader(QStringLiteral("folder.fill"), L::Delegates::ownedProjects(),
                                    NamedColor::blue(), count, card));
    auto *rows = new QVBoxLayout;
    rows->setSpacing(8);
    // Asked once, so all rows of one build agree on whether they offer rescheduling.
    const bool canReschedule = SchedulerPresenter::available();
    QPointer<DelegateDetailExpandedView> self(view);
    for (const ProjectEntry &project : assigned) {
        // Copied for the callbacks, which run long after this loop's reference to the project has
        // ended.
        const QString id = project.id;
        // The row is handed its expanded state and tasks as they are now. value gives an empty
        // list for a project whose tasks have not been picked yet. A click goes to toggleProject,
        // whose rebuild replaces this row with one in the new state.
        auto *row = new DelegateProjectRowInteractive(
            project, view->m_expandedProjects.contains(id), view->m_projectTasks.value(id),
            [self, id] {
                // The callbacks hold a guarded pointer, so a row that calls late does nothing once
                // the view is gone.
                if (self)
                    self->toggleProject(id);
            },
            [self, id](ProjectAction action) {
                if (self)
                    self->handleProjectAction(action, id);
            },
            [self](const GTDTaskModel &task, TaskAction action) {
                if (self)
                    self->handleTaskAction(task, action);
            },
            canReschedule, card);
        view->m_projectRows.append(row);
        rows->addWidget(row);
    }
    layout->addLayout(rows);
    return card;
}

QWidget *DelegateDetailSections::buildFolders(DelegateDetailExpandedView *view, const QList<IMAPLinkedFolder> &folders, qint64 unread)
{
    const QColor purple = NamedColor::purple();
    auto *card = sectionCard(QStringLiteral("emailFoldersCard"), purple, 0.05, view->m_content);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(sectionHeader(QStringLiteral("envelope.circle.fill"), L::Delegates::emailFolders(), purple,
                                    unread > 0 ? unreadBadge(unread, nullptr) : nullptr, card));
    const QColor secondary = HomeStyle::secondary(view);
    for (const IMAPLinkedFolder &folder : folders) {
        // This layout belongs to no widget until addLayout below, so the labels name the card as
        // their parent themselves.
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 4, 0, 4);
        row->setSpacing(12);
        auto *icon = new QLabel(card);
        icon->setPixmap(DelegateSymbols::pixmap(QStringLiteral("envelope.circle.fill"), purple,
                                          QFontMetrics(TextStyle::title3()).height(), view));
        row->addWidget(icon);
        auto *names = new QVBoxLayout;
        names->setSpacing(2);
        names->addWidget(textLabel(folder.mailbox.name, HomeStyle::font(12, QFont::Medium),
                                   HomeStyle::primary(view), card));
        names->addWidget(textLabel(folder.account.displayName(), TextStyle::caption2(), secondary, card));
        row->addLayout(names);
        row->addStretch(1);
        // A mailbox without unread mail gets no badge. Counts of 3, 0 and 4 give two badges here
        // and a 7 in the heading, as the total is summed over the same folders.
        if (folder.mailbox.unreadCount != 0)
            row->addWidget(unreadBadge(folder.mailbox.unreadCount, card));
        layout->addLayout(row);
    }
    return card;
}

QWidget *DelegateDetailSections::buildArea(DelegateDetailExpandedView *view)
{
    auto *card = sectionCard(QStringLiteral("primaryAreaCard"), indigo, 0.05, view->m_content);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(sectionHeader(QStringLiteral("map.circle.fill"), L::Delegates::primaryArea(), indigo,
                                    nullptr, card));
    // Needs a delegate that has an area. rebuild tests this before calling.
    const QString areaId = *DelegateRules::areaOf(view->m_delegate);
    // An id that matches none of the known areas leaves the card with its heading alone.
    for (const AreaEntry &area : view->m_areas) {
        if (area.id != areaId)
            continue;
        auto *entry = new QFrame(card);
        entry->setObjectName(QStringLiteral("primaryAreaEntry"));
        entry->setStyleSheet(QStringLiteral("#primaryAreaEntry { background: rgba(128,128,128,26); border-radius: 8px; }"));
        auto *row = new QHBoxLayout(entry);
        row->setContentsMargins(12, 12, 12, 12);
        row->addWidget(textLabel(area.icon, TextStyle::title3(), HomeStyle::primary(view), entry));
        auto *names = new QVBoxLayout;
        names->addWidget(textLabel(area.name, HomeStyle::font(13, QFont::Medium), HomeStyle::primary(view), entry));
        // Counts the projects that are both in this area and assigned to the delegate. With two
        // assigned projects here and a third in another area, n is 2.
        qint64 n = 0;
        for (const ProjectEntry &project : view->m_projects) {
            if (project.areaId == areaId && view->m_delegate.projectIds.contains(project.id))
                ++n;
        }
        // A count of 0 is left out. The fill passed to onCard repeats the entry's own background,
        // gray 128 at alpha 26 or about 10 %, so the two must be changed together for the text to
        // stay readable.
        if (n > 0)
            names->addWidget(textLabel(QString::number(n) + QLatin1Char(' ') + L::Delegates::projects(), TextStyle::caption(),
                                       onCard(HomeStyle::secondary(view), indigo, view, QColor(128, 128, 128, 26)), entry));
        row->addLayout(names);
        row->addStretch(1);
        layout->addWidget(entry);
        // Ids are taken as unique: the first match is shown and the search ends.
        break;
    }
    return card;
}

QWidget *DelegateDetailSections::buildNotes(DelegateDetailExpandedView *view)
{
    auto *card = sectionCard(QStringLiteral("notesCard"), gray, 0.03, view->m_content);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    layout->addWidget(sectionHeader(QStringLiteral("note.text"), L::Delegates::notes(), HomeStyle::primary(view),
                                    nullptr, card));
    // Dereferenced without a test, as rebuild calls this for notes that are present and not empty.
    auto *notes = textLabel(*view->m_delegate.notes, HomeStyle::font(12), HomeStyle::primary(view), card);
    notes->setObjectName(QStringLiteral("delegateNotes"));
    notes->setTextFormat(Qt::PlainText);
    // The view has no horizontal scroll bar, so a long line that did not wrap would run out of
    // reach.
    notes->setWordWrap(true);
    notes->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Applies through the object name set above. The alpha of 13 out of 255 is about 5 %, laid
    // over the card's own 3 % tint.
    notes->setStyleSheet(QStringLiteral("#delegateNotes { background: rgba(128,128,128,13); border-radius: 8px; "
                                        "padding: 12px; }"));
    layout->addWidget(notes);
    return card;
}
