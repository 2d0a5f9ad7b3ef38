/*
 * Builds the welcome window as two stacked pages, a splash and the content, and keeps the
 * content's figures in step with a WelcomeViewModel. The constructor creates the model, builds
 * both pages, starts the splash timers and asks for the first load; from then on the model's
 * changed() signal runs refresh(), which rewrites counters, badges and greeting. The builders
 * leave their widgets in m_stats, m_cards, m_greeting and m_captureHint, so they have to run
 * before refresh() or setGlobalCaptureKeys(). Boxes and cards are found by position, which ties
 * refresh() to the order of the tables in buildStats() and buildCards(). Text labels carry a tone
 * property by which changeEvent() colours them again.
 */
#include "home/WelcomeView.h"

#include "home/HomeStyle.h"
#include "home/NavigationCard.h"
#include "home/WelcomeStatBox.h"
#include "home/WelcomeViewModel.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "platform/NotificationCenter.h"
#include "base/L.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QEvent>
#include <QVBoxLayout>

namespace {
// Dynamic property holding "primary" or "secondary". changeEvent() leaves labels without it alone,
// such as the logos.
const char *const toneProperty = "welcomeTone";

// Sets the colour on the label's own palette, which then overrides the inherited one. The label no
// longer follows a theme change by itself, so changeEvent() has to call this again.
void colourLabel(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

// A label in the theme's primary or secondary text colour; it takes the new
// colour when the theme changes (WelcomeView::changeEvent).
QLabel *welcomeLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(font);
    // The tone is worked out from the colour: whatever differs from the secondary colour of
    // `parent` is marked primary. A label made in some third colour would therefore turn to the
    // primary one at the next theme change.
    const bool secondary = color == HomeStyle::secondary(parent);
    label->setProperty(toneProperty, secondary ? QStringLiteral("secondary") : QStringLiteral("primary"));
    colourLabel(label, color);
    return label;
}

QColor teal()
{
    return QColor(48, 176, 199);
}
} // namespace

// The model is made in the initialiser list because buildHeader() already reads the greeting from
// it. It is a child of the view and is deleted with it.
WelcomeView::WelcomeView(std::function<void()> openSettings, QWidget *parent)
    : QWidget(parent)
    , m_openSettings(std::move(openSettings))
    , m_model(new WelcomeViewModel(this))
{
    setObjectName(QStringLiteral("WelcomeView"));
    // Wide enough for the cards' titles; as tall as the content needs.
    setMinimumWidth(600);
    auto *stack = new QStackedLayout(this);
    // StackAll lays both pages over the same area and does not hide the one that isn't current, so
    // their visibility is switched by hand here and in skipSplash().
    stack->setStackingMode(QStackedLayout::StackAll);
    m_content = buildContent();
    m_splash = buildSplash();
    stack->addWidget(m_content);
    stack->addWidget(m_splash);
    stack->setCurrentWidget(m_splash);
    // The content stays hidden until skipSplash(), so the splash fades to the window's background
    // and the content appears once the fade has ended.
    m_content->setVisible(false);

    auto *fade = new QGraphicsOpacityEffect(m_splash);
    fade->setOpacity(1.0);
    m_splash->setGraphicsEffect(fade);
    // The fade starts at 1500 ms and lasts 500 ms, so it ends at 2000 ms, just as splashMs hides
    // the splash; change these numbers together. With no start value set, the animation begins at
    // the current opacity, 1.0. The effect belongs to m_splash, and `this` as context drops the
    // call if the view is gone by then.
    QTimer::singleShot(1500, this, [fade] {
        auto *animation = new QPropertyAnimation(fade, "opacity", fade);
        animation->setDuration(500);
        animation->setEndValue(0.0);
        animation->setEasingCurve(QEasingCurve::OutCubic);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
    QTimer::singleShot(splashMs, this, &WelcomeView::skipSplash);

    // Connected before the load so that no signal is missed. The direct refresh() fills the boxes
    // from the model's zeros, which stay on show if no reply can be used.
    connect(m_model, &WelcomeViewModel::changed, this, &WelcomeView::refresh);
    refresh();
    m_model->loadStats();
}

bool WelcomeView::isShowingSplash() const
{
    // Asks for visibility relative to this view, so the answer is also true before the window
    // itself has been shown.
    return m_splash && m_splash->isVisibleTo(const_cast<WelcomeView *>(this));
}

void WelcomeView::skipSplash()
{
    // isHidden() tells whether the splash was itself hidden, whether or not the window is on
    // screen, so this works on a view not shown yet. A second call, such as the timer's after an
    // early skip, does nothing.
    if (!m_splash->isHidden()) {
        m_splash->hide();
        m_content->show();
    }
}

QWidget *WelcomeView::buildSplash()
{
    auto *splash = new QWidget(this);
    splash->setObjectName(QStringLiteral("welcomeSplash"));
    // A plain child widget paints no background of its own; filled, the splash covers what lies
    // under it in the stack.
    splash->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(splash);
    layout->addStretch(1);
    auto *logo = new QLabel(splash);
    logo->setPixmap(HomeStyle::symbol(QStringLiteral("checkmark.circle.fill"), NamedColor::green(), 72, this));
    logo->setAlignment(Qt::AlignCenter);
    layout->addWidget(logo);
    auto *name = welcomeLabel(L::text(QStringLiteral("app.name")), HomeStyle::font(34, QFont::Bold),
                              HomeStyle::primary(this), splash);
    name->setAlignment(Qt::AlignCenter);
    layout->addWidget(name);
    auto *tagline = welcomeLabel(L::text(QStringLiteral("app.tagline")), HomeStyle::font(14),
                                 HomeStyle::secondary(this), splash);
    tagline->setAlignment(Qt::AlignCenter);
    layout->addWidget(tagline);
    layout->addStretch(1);
    return splash;
}

QWidget *WelcomeView::buildContent()
{
    auto *content = new QWidget(this);
    content->setObjectName(QStringLiteral("welcomeContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The row builders return layouts without a parent, which addLayout() takes over. The widgets
    // in them already have `content` as their parent.
    column->addLayout(buildHeader(content));
    column->addLayout(buildStats(content));
    auto *line = new QFrame(content);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: rgba(128,128,128,38);"));
    column->addWidget(line);
    column->addLayout(buildCards(content));
    column->addStretch(1);
    column->addLayout(buildFooter(content));
    return content;
}

QLayout *WelcomeView::buildHeader(QWidget *content)
{
    auto *header = new QHBoxLayout;
    header->setContentsMargins(24, 20, 24, 16);
    header->setSpacing(12);
    auto *logo = new QLabel(content);
    logo->setFixedSize(48, 48);
    logo->setAlignment(Qt::AlignCenter);
    logo->setPixmap(HomeStyle::symbol(QStringLiteral("checkmark.circle.fill"), NamedColor::green(), 24, this));
    // The radius is half the fixed side of 48, which makes the background a circle.
    logo->setStyleSheet(QStringLiteral("background: rgba(128,128,128,38); border-radius: 24px;"));
    header->addWidget(logo);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(welcomeLabel(L::text(QStringLiteral("app.name")), HomeStyle::font(24, QFont::Bold),
                                   HomeStyle::primary(this), content));
    // Kept in a member because refresh() sets the greeting again whenever the model reports a
    // change.
    m_greeting = welcomeLabel(m_model->greeting(), HomeStyle::font(14), HomeStyle::secondary(this), content);
    m_greeting->setObjectName(QStringLiteral("greeting"));
    titles->addWidget(m_greeting);
    header->addLayout(titles);
    header->addStretch(1);
    auto *settings = new QToolButton(content);
    settings->setObjectName(QStringLiteral("settingsButton"));
    settings->setIcon(SymbolIcon::icon(QStringLiteral("gearshape")));
    settings->setIconSize(QSize(18, 18));
    settings->setAutoRaise(true);
    settings->setToolTip(L::text(QStringLiteral("welcome.settings")));
    settings->setAccessibleName(L::text(QStringLiteral("welcome.settings")));
    connect(settings, &QToolButton::clicked, this, [this] {
        // The callback is empty by default, and calling an empty std::function throws.
        if (m_openSettings)
            m_openSettings();
    });
    header->addWidget(settings);
    return header;
}

QLayout *WelcomeView::buildStats(QWidget *content)
{
    auto *stats = new QHBoxLayout;
    stats->setContentsMargins(24, 0, 24, 20);
    stats->setSpacing(16);
    // refresh() addresses the boxes by their index here, from 0 for the inbox to 4 for focus.
    // Moving or inserting a row means changing the indexes there too.
    const std::pair<const char *, const char *> statRows[] = {
        {"tray.fill", "stats.inbox"},
        {"arrow.right.circle.fill", "stats.next"},
        {"clock.fill", "stats.waiting"},
        {"exclamationmark.triangle.fill", "stats.overdue"},
        {"star.fill", "stats.focus"},
    };
    for (const auto &[icon, label] : statRows) {
        auto *box = new WelcomeStatBox(QString::fromLatin1(icon), L::text(QString::fromLatin1(label)), content);
        box->setObjectName(QString::fromLatin1(label));
        m_stats.append(box);
        stats->addWidget(box);
    }
    return stats;
}

QLayout *WelcomeView::buildCards(QWidget *content)
{
    auto *grid = new QGridLayout;
    grid->setContentsMargins(24, 24, 24, 24);
    grid->setSpacing(16);
    struct CardRow
    {
        const char *icon, *titleKey, *subtitleKey, *shortcut, *notification;
        QColor color;
    };
    // refresh() sets badges on the cards at index 0, 4 and 5 (inbox, focus, today), so this order
    // has to match it.
    const CardRow cardRows[] = {
        {"tray.full.fill", "nav.inbox", "nav.subtitle.inbox", "Ctrl+I", "openInbox", NamedColor::yellow()},
        {"checklist", "nav.tasks", "nav.subtitle.tasks", "Ctrl+T", "openTasks", NamedColor::blue()},
        {"folder.fill", "nav.projects", "nav.subtitle.projects", "Ctrl+P", "openProjects", NamedColor::purple()},
        {"plus.circle.fill", "nav.quickCapture", "nav.subtitle.quickCapture", "Ctrl+Shift+N", "openCapture",
         NamedColor::green()},
        {"star.fill", "nav.focus", "nav.subtitle.focus", "Ctrl+F", "openFocus", NamedColor::yellow()},
        {"calendar", "nav.today", "nav.subtitle.today", "Ctrl+D", "openToday", teal()},
    };
    int index = 0;
    for (const CardRow &row : cardRows) {
        const QString title = L::text(QString::fromLatin1(row.titleKey));
        auto *card = new NavigationCard(QString::fromLatin1(row.icon), title, L::text(QString::fromLatin1(row.subtitleKey)),
                                        QString::fromLatin1(row.shortcut), row.color, content);
        card->setObjectName(QStringLiteral("card:") + QString::fromLatin1(row.notification));
        // Copied into the lambda by value: `row` refers to a local table that is gone by the time
        // the card is clicked.
        const QString notification = QString::fromLatin1(row.notification);
        connect(card, &QAbstractButton::clicked, this,
                [notification] { NotificationCenter::instance().post(notification); });
        // Fills two columns row by row: index 3 goes to row 1, column 1, and index 4 to row 2,
        // column 0.
        grid->addWidget(card, index / 2, index % 2);
        m_cards.append(card);
        ++index;
    }
    return grid;
}

QLayout *WelcomeView::buildFooter(QWidget *content)
{
    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(24, 0, 24, 16);
    footer->setSpacing(16);
    footer->addWidget(welcomeLabel(L::text(QStringLiteral("welcome.quickActions")), HomeStyle::font(11, QFont::Medium),
                                   HomeStyle::secondary(this), content));
    // The global capture keys are those the desktop let Tarsel grab, given
    // by setGlobalCaptureKeys once the grabs are made; none, no hint.
    m_captureHint = welcomeLabel(QString(), HomeStyle::font(11), HomeStyle::secondary(this), content);
    m_captureHint->setObjectName(QStringLiteral("welcomeGlobalCaptureHint"));
    // Hidden until there are keys to name; a hidden widget takes no room in the layout, so the
    // fixed hints move up to the heading.
    m_captureHint->hide();
    footer->addWidget(m_captureHint);
    const std::pair<const char *, const char *> hints[] = {
        {"Ctrl+,", "welcome.settings"},
        {"Ctrl+Q", "welcome.quit"},
    };
    for (const auto &[key, label] : hints)
        footer->addWidget(welcomeLabel(QString::fromLatin1(key) + QStringLiteral("  ") + L::text(QString::fromLatin1(label)),
                                       HomeStyle::font(11), HomeStyle::secondary(this), content));
    footer->addStretch(1);
    return footer;
}

void WelcomeView::setGlobalCaptureKeys(const QStringList &keys)
{
    // The keys "Super+Shift+G" and "Super+G" give "Super+Shift+G / Super+G", two spaces and the
    // translated text. An empty list clears the text and hides the label, so a later call can also
    // withdraw the hint.
    m_captureHint->setText(keys.isEmpty() ? QString()
                                          : keys.join(QStringLiteral(" / ")) + QStringLiteral("  ")
                                                + L::text(QStringLiteral("welcome.globalCapture")));
    m_captureHint->setVisible(!keys.isEmpty());
}

QString WelcomeView::globalCaptureHint() const
{
    // Checks the label's own hidden flag, not whether it is on screen, so the hint is also
    // reported while the splash still covers the window.
    return m_captureHint->isHidden() ? QString() : m_captureHint->text();
}

void WelcomeView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::PaletteChange)
        return;
    const QColor primary = HomeStyle::primary(this);
    const QColor secondary = HomeStyle::secondary(this);
    // The search goes through all descendants, so the labels of the splash and of the content are
    // both reached, whichever page is showing.
    for (QLabel *label : findChildren<QLabel *>()) {
        const QVariant tone = label->property(toneProperty);
        if (tone.isValid())
            colourLabel(label, tone.toString() == QLatin1String("secondary") ? secondary : primary);
    }
}

// Rewrites everything on each call. The model signals separately for its two replies, so after the
// first one the counts of the other are still the earlier values.
void WelcomeView::refresh()
{
    const WelcomeViewModel &m = *m_model;
    const QColor secondary = HomeStyle::secondary(this);
    // With 3 items the box is yellow with the "toProcess" subtitle; with 0 it is green with
    // "inboxZero".
    m_stats[0]->setValue(m.inboxCount(), m.inboxCount() >= 1 ? NamedColor::yellow() : NamedColor::green(),
                         L::text(m.inboxCount() == 0 ? QStringLiteral("stats.subtitle.inboxZero")
                                                     : QStringLiteral("stats.subtitle.toProcess")));
    m_stats[1]->setValue(m.nextCount(), NamedColor::green(), L::text(QStringLiteral("stats.subtitle.actions")));
    m_stats[2]->setValue(m.waitingCount(), NamedColor::orange(), L::text(QStringLiteral("stats.subtitle.forOthers")));
    // Red from one overdue task on; at 0 the figure takes the muted secondary colour and the
    // subtitle "none".
    m_stats[3]->setValue(m.overdueCount(), m.overdueCount() >= 1 ? NamedColor::red() : secondary,
                         L::text(m.overdueCount() == 0 ? QStringLiteral("stats.subtitle.none")
                                                       : QStringLiteral("stats.subtitle.needAttention")));
    m_stats[4]->setValue(m.focusCount(), NamedColor::yellow(), L::text(QStringLiteral("stats.subtitle.prioritized")));
    // The indexes are positions in cardRows of buildCards(); the other three cards get no badge
    // here.
    m_cards[0]->setBadge(m.inboxCount());
    m_cards[4]->setBadge(m.focusCount());
    m_cards[5]->setBadge(m.todayCount());
    m_greeting->setText(m.greeting());
}

#include "moc_WelcomeView.cpp"
