#include "home/HomeInboxSectionView.h"

#include "home/FlowLayout.h"
#include "home/HomeStyle.h"
#include "home/HomeViewModel.h"
#include "home/InboxSquareBox.h"
#include "kit/NamedColor.h"
#include "kit/ReadableLabel.h"
#include "base/L.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// A line of the section in `color`, kept readable (4.5:1) on the page,
// also when the theme changes under it.
QLabel *inboxLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new ReadableLabel(text, color, parent);
    label->setFont(font);
    return label;
}
} // namespace

HomeInboxSectionView::HomeInboxSectionView(HomeViewModel *model, std::function<void(const QString &)> openSource,
                                           QWidget *parent)
    : QWidget(parent)
    , m_title(nullptr)
{
    setObjectName(QStringLiteral("homeInbox"));
    const QWidget *styleSource = parent ? parent : this;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    const HomeSnapshot &snapshot = model->snapshot();
    const qint64 total = snapshot.totalInboxItems();
    // Before the first load has counted the inboxes the title names them
    // only: neither a count nor Inbox Zero is known yet; nor is either while
    // an inbox could not be read (a sum without it would be too small).
    const QFont titleFont = HomeStyle::font(20, QFont::DemiBold);
    if (!model->hasLoaded() || !snapshot.everySourceRead())
        m_title = inboxLabel(L::text(QStringLiteral("nav.inbox")), titleFont, HomeStyle::primary(styleSource), this);
    else if (total != 0)
        m_title = inboxLabel(L::format(QStringLiteral("home.inboxCount"), {total}), titleFont,
                             HomeStyle::primary(styleSource), this);
    else
        m_title = inboxLabel(L::text(QStringLiteral("home.inboxZeroCelebration")), titleFont, NamedColor::green(), this);
    m_title->setObjectName(QStringLiteral("inboxTitle"));
    layout->addWidget(m_title);

    if (model->isLoading() && !model->hasLoaded()) {
        layout->addWidget(inboxLabel(QStringLiteral("◌  ") + L::text(QStringLiteral("home.loadingInboxes")),
                                     HomeStyle::font(12), HomeStyle::secondary(styleSource), this));
        return;
    }
    auto *tiles = new QWidget(this);
    tiles->setObjectName(QStringLiteral("inboxTiles"));
    auto *flow = new FlowLayout(12, Qt::AlignHCenter, tiles);
    for (const HomeInboxSource &source : snapshot.sources) {
        // The GTD inbox keeps its stored English name; it shows in the
        // interface language unless the user renamed it.
        const bool standardName =
            source.type == HomeInboxSource::Type::GtdInbox && source.name == QLatin1String("Inbox");
        auto *box = new InboxSquareBox(source.id, source.icon, standardName ? L::text(QStringLiteral("nav.inbox")) : source.name,
                                       snapshot.countForSource(source), tiles);
        const QString id = source.id;
        connect(box, &QAbstractButton::clicked, this, [openSource, id] { openSource(id); });
        connect(box, &InboxSquareBox::tileDropped, model, &HomeViewModel::reorderInbox, Qt::QueuedConnection);
        flow->addWidget(box);
    }
    layout->addWidget(tiles);
    auto *hint = inboxLabel(L::text(QStringLiteral("home.dragToReorder")), HomeStyle::font(11, QFont::Medium),
                            HomeStyle::secondary(styleSource), this);
    hint->setAlignment(Qt::AlignHCenter);
    layout->addWidget(hint);
    if (snapshot.sources.isEmpty()) {
        auto *none = inboxLabel(L::text(QStringLiteral("home.noInboxSources")), HomeStyle::font(12),
                                HomeStyle::secondary(styleSource), this);
        none->setObjectName(QStringLiteral("noInboxSources"));
        none->setWordWrap(true);
        layout->addWidget(none);
    }
}

int HomeInboxSectionView::heightForWidth(int width) const
{
    return layout()->heightForWidth(width);
}

#include "moc_HomeInboxSectionView.cpp"
