/*
 * Shows the store's sources as collapsible sections that are thrown away and built again from the
 * store whenever something changes. A click on a row goes to the store's toggleSource, and the
 * store's sourcesChanged signal comes back to rebuild, so no row is edited in place. Which
 * sections are open is kept in the tab, not in the widgets, and therefore survives a rebuild.
 * Refreshing is a second loop: the button starts a discovery and stays disabled until the store
 * reports its end.
 */
#include "settings/InboxSourcesSettingsTab.h"

#include "base/L.h"
#include "data/inboxsources/InboxSourcesStore.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "settings/InboxSourceRow.h"
#include "settings/SecondaryLabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// A store passed in isn't taken over, and it must live as long as the tab, because the rows and
// the refresh button call it through m_store.
InboxSourcesSettingsTab::InboxSourcesSettingsTab(QWidget *parent, InboxSourcesStore *store)
    : QWidget(parent), m_store(store ? store : &InboxSourcesStore::shared())
{
    setObjectName(QStringLiteral("InboxSourcesSettingsTab"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(4);
    auto *title = new QLabel(L::Settings::inboxSources(), this);
    title->setFont(TextStyle::scaled(18, QFont::DemiBold));
    titles->addWidget(title);
    auto *caption = new SecondaryLabel(L::Settings::inboxSourcesDescription(), this);
    caption->setFont(TextStyle::scaled(12));
    titles->addWidget(caption);
    header->addLayout(titles, 1);
    m_refresh = new QPushButton(SymbolIcon::icon(QStringLiteral("arrow.clockwise")), L::Common::refresh(), this);
    m_refresh->setObjectName(QStringLiteral("refreshSources"));
    m_refresh->setFlat(true);
    header->addWidget(m_refresh, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addSpacing(8);
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    auto *scroll = new QScrollArea(this);
    // The content follows the viewport's width and grows with its layout, so the sections scroll
    // while the title and the refresh button stay in place.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_content = new QWidget(scroll);
    m_sections = new QVBoxLayout(m_content);
    m_sections->setSpacing(12);
    scroll->setWidget(m_content);
    column->addWidget(scroll, 1);

    connect(m_refresh, &QPushButton::clicked, this, &InboxSourcesSettingsTab::refreshSources);
    connect(m_store, &InboxSourcesStore::sourcesChanged, this, &InboxSourcesSettingsTab::rebuild);
    // This answers the end of a discovery of the store whoever started it; if the button wasn't
    // waiting, the three lines change nothing.
    connect(m_store, &InboxSourcesStore::discoveryFinished, this, [this] {
        m_isRefreshing = false;
        m_refresh->setEnabled(true);
        m_refresh->setText(L::Common::refresh());
    });
    rebuild();
}

// The enum value is the index into m_expanded, so the enum's order and the array's start values
// belong together: Gtd and Reminders start open, Email and ComingSoon closed. A new section needs
// a longer array.
bool InboxSourcesSettingsTab::isExpanded(Section section) const
{
    return m_expanded[int(section)];
}

// The flag has to be set before rebuild, which reads it to decide whether the section gets its
// rows.
void InboxSourcesSettingsTab::setExpanded(Section section, bool expanded)
{
    m_expanded[int(section)] = expanded;
    rebuild();
}

// Sources of other types are skipped, and inside a group the sources keep the order they came in.
// With email subtitles "home", "Work", "home" the loop makes "home" with two sources and "Work"
// with one; the sort then puts "Work" first, because capital letters come before small ones in a
// case-sensitive comparison.
QList<QPair<QString, QList<InboxSource>>> InboxSourcesSettingsTab::emailGroups(const QList<InboxSource> &sources)
{
    QList<QPair<QString, QList<InboxSource>>> groups;
    for (const InboxSource &source : sources) {
        if (source.type != InboxSource::SourceType::email)
            continue;
        // A linear search is enough for a handful of accounts and keeps the groups in a list that
        // can be sorted afterwards. An empty subtitle forms a group of its own.
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto &g) { return g.first == source.subtitle; });
        if (it == groups.end())
            groups.append({source.subtitle, {source}});
        else
            it->second.append(source);
    }
    std::stable_sort(groups.begin(), groups.end(),
                     [](const auto &a, const auto &b) { return QString::compare(a.first, b.first, Qt::CaseSensitive) < 0; });
    return groups;
}

// The flag and the button are changed before the store is asked, so that a discovery which ends
// during the call still leaves the button enabled. Calls made while one is running do nothing.
void InboxSourcesSettingsTab::refreshSources()
{
    if (m_isRefreshing)
        return;
    m_isRefreshing = true;
    m_refresh->setEnabled(false);
    m_refresh->setText(L::Common::refresh() + QStringLiteral("…"));
    m_store->refreshDiscovery();
}

// Builds one section: a clickable header and, only if the section is open, the rows that fill
// adds. A closed section therefore creates no row widgets, while its count can still be shown, as
// the caller passes it separately.
QWidget *InboxSourcesSettingsTab::section(Section which, const QString &title, const QString &symbol,
                                          const QColor &color, int count,
                                          const std::function<void(QVBoxLayout *)> &fill)
{
    const Theme &theme = ThemeAwareView::themeFor(this);
    auto *frame = new QFrame(m_content);
    frame->setObjectName(QStringLiteral("inboxSection"));
    QColor fillColor = theme.textSecondary();
    fillColor.setAlphaF(0.05);
    frame->setStyleSheet(QStringLiteral("QFrame#inboxSection { border-radius: 8px; background: %1; }")
                             .arg(fillColor.name(QColor::HexArgb)));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(0);

    const bool open = isExpanded(which);
    auto *header = new QToolButton(frame);
    header->setObjectName(QStringLiteral("sectionHeader"));
    header->setAutoRaise(true);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button has no text of its own; the labels laid out inside it make up the header. They
    // don't take mouse presses, so a click on them reaches the button.
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header->setAccessibleName(title);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(4, 8, 4, 8);
    headerRow->setSpacing(8);
    auto *chevron = new QLabel(header);
    chevron->setPixmap(SymbolIcon::pixmap(open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                                          theme.textSecondary(), 10, devicePixelRatioF()));
    chevron->setFixedWidth(12);
    auto *icon = new QLabel(header);
    icon->setPixmap(SymbolIcon::pixmap(symbol, color, 14, devicePixelRatioF()));
    auto *name = new QLabel(title, header);
    name->setFont(TextStyle::scaled(14, QFont::DemiBold));
    headerRow->addWidget(chevron);
    headerRow->addWidget(icon);
    headerRow->addWidget(name);
    // A count of 0 leaves the capsule out, which covers empty sections and also the Coming Soon
    // section, which passes 0.
    if (count > 0) {
        auto *capsule = new QLabel(QString::number(count), header);
        capsule->setObjectName(QStringLiteral("sectionCount"));
        capsule->setFont(TextStyle::scaled(11));
        QColor capsuleColor = theme.textSecondary();
        capsuleColor.setAlphaF(0.15);
        capsule->setStyleSheet(QStringLiteral("QLabel { border-radius: 8px; padding: 2px 6px; background: %1; }")
                                   .arg(capsuleColor.name(QColor::HexArgb)));
        headerRow->addWidget(capsule);
    }
    headerRow->addStretch(1);
    // A tool button works out its size from its own text and icon, not from a layout placed in it,
    // so the labels' height is given to it here.
    header->setMinimumHeight(headerRow->sizeHint().height());
    column->addWidget(header);
    // The click ends in rebuild, which discards this very header, so the handler captures the
    // section's enum value and not the button.
    connect(header, &QToolButton::clicked, this, [this, which] { setExpanded(which, !isExpanded(which)); });

    if (open) {
        auto *content = new QVBoxLayout;
        content->setContentsMargins(28, 0, 0, 8);
        content->setSpacing(4);
        // The layout has no parent widget yet, so fill gives its widgets m_content as parent.
        // Adding the layout to the column moves them under the frame, and from then on they are
        // deleted together with it.
        fill(content);
        column->addLayout(content);
    }
    return frame;
}

// Takes one snapshot of the shown sources and makes the four sections from it in a fixed order, so
// the counts and the rows agree.
void InboxSourcesSettingsTab::rebuild()
{
    // Deleting a layout item doesn't delete its widget, so the two are handled separately. The
    // widget goes by deleteLater because rebuild can be running inside a click of that widget's
    // header or row, which Qt still uses when the handler returns. The closing stretch has no
    // widget and is just deleted.
    while (QLayoutItem *item = m_sections->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    const QList<InboxSource> sources = m_store->shownSources();
    const auto ofType = [&](InboxSource::SourceType type) {
        QList<InboxSource> found;
        for (const InboxSource &source : sources)
            if (source.type == type)
                found.append(source);
        return found;
    };
    // Returns a fill function for section. The list is copied into it, and each row's toggle
    // copies its source in turn, because the toggle is called long after this function's locals
    // are gone.
    const auto rows = [this](const QList<InboxSource> &list) {
        return [this, list](QVBoxLayout *content) {
            for (const InboxSource &source : list)
                content->addWidget(new InboxSourceRow(source, [this, source] { m_store->toggleSource(source); }, m_content));
        };
    };
    const QList<InboxSource> gtd = ofType(InboxSource::SourceType::gtdInbox);
    const QList<InboxSource> reminders = ofType(InboxSource::SourceType::reminders);
    const QList<InboxSource> email = ofType(InboxSource::SourceType::email);
    m_sections->addWidget(section(Section::Gtd, QStringLiteral("GTD"), QStringLiteral("tray.fill"),
                                  NamedColor::yellow(), int(gtd.size()), rows(gtd)));
    m_sections->addWidget(section(Section::Reminders, L::text(QStringLiteral("inboxSources.reminders")), QStringLiteral("bell.fill"),
                                  NamedColor::orange(), int(reminders.size()), rows(reminders)));
    // The count is the number of email sources, not of accounts. The fill function gets the
    // unfiltered list, since emailGroups picks out the email sources itself.
    m_sections->addWidget(section(Section::Email, L::text(QStringLiteral("settings.email")), QStringLiteral("envelope.fill"),
                                  NamedColor::blue(), int(email.size()), [this, sources](QVBoxLayout *content) {
                                      for (const auto &group : emailGroups(sources)) {
                                          auto *heading = new QLabel(group.first, m_content);
                                          heading->setFont(TextStyle::scaled(12, QFont::Medium));
                                          heading->setStyleSheet(QStringLiteral("color: #AF52DE; padding-top: 8px;"));
                                          content->addWidget(heading, 0, Qt::AlignHCenter);
                                          for (const InboxSource &source : group.second)
                                              content->addWidget(new InboxSourceRow(
                                                  source, [this, source] { m_store->toggleSource(source); }, m_content));
                                      }
                                  }));
    // These rows are plain widgets without a callback, so nothing in them reacts to a click.
    m_sections->addWidget(section(
        Section::ComingSoon, L::text(QStringLiteral("inboxSources.comingSoon")), QStringLiteral("sparkles"),
        ThemeAwareView::themeFor(this).textSecondary(), 0, [this](QVBoxLayout *content) {
            const Theme &theme = ThemeAwareView::themeFor(this);
            for (const auto &[symbol, name] : {std::pair{QStringLiteral("bubble.left.fill"), L::Settings::slack()},
                                               std::pair{QStringLiteral("person.2.fill"), L::Settings::microsoftTeams()}}) {
                auto *row = new QWidget(m_content);
                auto *line = new QHBoxLayout(row);
                line->setContentsMargins(0, 6, 0, 6);
                QColor dim = theme.textSecondary();
                dim.setAlphaF(0.5);
                auto *icon = new QLabel(row);
                icon->setPixmap(SymbolIcon::pixmap(symbol, dim, 14, devicePixelRatioF()));
                auto *label = new QLabel(name, row);
                label->setStyleSheet(QStringLiteral("color: %1;").arg(dim.name(QColor::HexArgb)));
                QColor faint = theme.textSecondary();
                faint.setAlphaF(0.3);
                auto *state = new QLabel(L::Settings::notAvailable(), row);
                state->setFont(TextStyle::scaled(11));
                state->setStyleSheet(QStringLiteral("color: %1;").arg(faint.name(QColor::HexArgb)));
                line->addWidget(icon);
                line->addWidget(label);
                line->addStretch(1);
                line->addWidget(state);
                content->addWidget(row);
            }
        }));
    // The stretch takes the spare height, so closed sections stay together at the top. It is
    // removed with the rest at the next rebuild and has to be added again.
    m_sections->addStretch(1);
}

#include "moc_InboxSourcesSettingsTab.cpp"
