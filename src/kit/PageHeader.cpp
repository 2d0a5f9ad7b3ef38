/*
 * Builds a page's title row with its divider and keeps fonts and colours current. The constructor
 * creates the labels, the trailing layout and the line, then calls restyle, which needs them all
 * to exist. Later, restyle runs again when the font scale changes or when changeEvent reports a
 * new palette. Controls added through addTrailing or addRefresh line up at the right, in the order
 * of the calls.
 */
#include "kit/PageHeader.h"

#include "base/L.h"
#include "kit/FontScaleManager.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

PageHeader::PageHeader(const QString &title, QWidget *parent, Subtitle subtitle)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pageHeader"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(24, 18, 24, 14);
    row->setSpacing(10);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("pageTitle"));
    m_title->setAccessibleName(title);
    // Plain text keeps a title that contains tags from being rendered as rich text.
    m_title->setTextFormat(Qt::PlainText);
    m_subtitle = new QLabel(this);
    m_subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    m_subtitle->setTextFormat(Qt::PlainText);
    m_subtitle->setWordWrap(true);
    // The label is created in either case, so subtitleLabel is never null; without a subtitle it
    // is hidden and takes no room.
    m_subtitle->setVisible(subtitle == Subtitle::shown);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    row->addLayout(titles, 1);
    m_trailing = new QHBoxLayout;
    m_trailing->setSpacing(8);
    row->addLayout(m_trailing);
    outer->addLayout(row);
    auto *divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("pageHeaderDivider"));
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    outer->addWidget(divider);
    connect(&FontScaleManager::shared(), &FontScaleManager::scaleChanged, this, [this] { restyle(); });
    restyle();
}

void PageHeader::addTrailing(QWidget *widget)
{
    m_trailing->addWidget(widget, 0, Qt::AlignVCenter);
}

QFrame *PageHeader::divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // This line takes its colour from the palette's Mid role and has no object name, so restyle
    // does not find or recolour it.
    line->setForegroundRole(QPalette::Mid);
    return line;
}

QToolButton *PageHeader::addRefresh(const QString &name)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setAccessibleName(L::Common::refresh());
    button->setToolTip(L::Common::refresh());
    addTrailing(button);
    return button;
}

void PageHeader::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The flag keeps a palette change that arrives while restyle is setting palettes from starting
    // restyle again.
    if (event->type() == QEvent::PaletteChange && !m_restyling)
        restyle();
}

void PageHeader::restyle()
{
    m_restyling = true;
    const Theme &theme = ThemeAwareView::themeFor(this);
    m_title->setFont(TextStyle::scaled(22, QFont::Bold));
    m_subtitle->setFont(TextStyle::scaled(12));
    QPalette title = m_title->palette();
    title.setColor(QPalette::WindowText, theme.text());
    m_title->setPalette(title);
    QPalette subtitle = m_subtitle->palette();
    subtitle.setColor(QPalette::WindowText, theme.textSecondary());
    m_subtitle->setPalette(subtitle);
    // The divider is not kept in a member but found by the name the constructor gave it. A plain
    // line is drawn in WindowText, hence that role.
    if (auto *divider = findChild<QFrame *>(QStringLiteral("pageHeaderDivider"))) {
        QPalette line = divider->palette();
        line.setColor(QPalette::WindowText, theme.divider());
        divider->setPalette(line);
    }
    m_restyling = false;
}
