/*
 * Builds a card from a header row and a body, and keeps body, chevron, trailing widget and
 * accessible description in step with m_expanded. Clicks on the header arrive through an event
 * filter and go to toggleAnimated, which animates the body's maximum height, while setExpanded
 * makes the change at once. Both stop a running animation first. applyColors redraws the title and
 * icon for the theme and ends in applyState, which tints the chevron.
 */
#include "kit/CollapsibleCard.h"

#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QVBoxLayout>

CollapsibleCard::CollapsibleCard(const QString &title, const QString &icon, const QColor &color, QWidget *content,
                                 QWidget *trailing, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_color(color)
    , m_trailing(trailing)
    , m_content(content)
{
    setObjectName(QStringLiteral("collapsibleCard"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("collapsibleCardHeader"));
    m_header->setAccessibleName(title);
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->installEventFilter(this);
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    m_chevron = new QLabel(m_header);
    m_chevron->setObjectName(QStringLiteral("collapsibleCardChevron"));
    m_chevron->setFixedWidth(12);
    m_chevron->setAlignment(Qt::AlignCenter);
    m_iconLabel = new QLabel(m_header);
    m_title = new QLabel(title, m_header);
    m_title->setObjectName(QStringLiteral("collapsibleCardTitle"));
    m_title->setFont(TextStyle::headline());
    row->addWidget(m_chevron);
    row->addWidget(m_iconLabel);
    row->addWidget(m_title);
    row->addStretch(1);
    if (m_trailing) {
        // The header becomes the parent, so the card owns the trailing widget from here on.
        m_trailing->setParent(m_header);
        row->addWidget(m_trailing);
    }
    outer->addWidget(m_header);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("collapsibleCardBody"));
    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(12, 12, 12, 12);
    if (m_content) {
        m_content->setParent(m_body);
        bodyLayout->addWidget(m_content);
    }
    outer->addWidget(m_body);
    applyColors();
    applyState();
}

void CollapsibleCard::setExpanded(bool expanded)
{
    if (m_animation)
        m_animation->stop();
    // An animation stopped early does not emit finished, so its height limit is lifted here;
    // otherwise the body would stay cut off at a partial height.
    m_body->setMaximumHeight(QWIDGETSIZE_MAX);
    // The same state can still need applying: during an animated fold m_expanded is already false
    // while the body is visible, and applyState hides it now. No signal is emitted then.
    if (expanded == m_expanded) {
        applyState();
        return;
    }
    m_expanded = expanded;
    applyState();
    Q_EMIT expandedChanged(expanded);
}

void CollapsibleCard::applyState()
{
    m_body->setVisible(m_expanded);
    if (m_trailing)
        m_trailing->setVisible(m_expanded);
    const QColor secondary = ThemeAwareView::themeFor(this).textSecondary();
    const int size = QFontMetrics(TextStyle::caption()).height();
    m_chevron->setPixmap(SymbolIcon::pixmap(m_expanded ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                                            secondary, size, devicePixelRatioF()));
    m_header->setAccessibleDescription(m_expanded ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
}

void CollapsibleCard::applyColors()
{
    const Theme &theme = ThemeAwareView::themeFor(this);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, theme.text());
    m_title->setPalette(palette);
    const int size = QFontMetrics(TextStyle::headline()).height();
    m_iconLabel->setPixmap(SymbolIcon::pixmap(m_icon, m_color, size, devicePixelRatioF()));
    applyState();
}

void CollapsibleCard::toggleAnimated()
{
    const bool expanding = !m_expanded;
    if (m_animation)
        m_animation->stop();
    m_expanded = expanding;
    // Chevron, trailing view and content change together; the content's
    // height is what animates.
    if (m_trailing)
        m_trailing->setVisible(expanding);
    const int full = m_body->sizeHint().height();
    // Folding starts from the height on show, so a click that stops an unfolding at 80 of 200
    // folds from 80. Unfolding starts from 0.
    const int current = m_body->isVisible() ? m_body->height() : 0;
    auto *animation = new QPropertyAnimation(m_body, "maximumHeight", this);
    animation->setDuration(animationMilliseconds);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(expanding ? 0 : current);
    animation->setEndValue(expanding ? full : 0);
    // Lifts the limit so the body can follow later changes of its content, and hides the body if
    // the card was folded.
    connect(animation, &QPropertyAnimation::finished, this, [this] {
        m_body->setMaximumHeight(QWIDGETSIZE_MAX);
        applyState();
    });
    // A QPointer, so it clears itself once DeleteWhenStopped has freed the animation.
    m_animation = animation;
    applyState();
    // Must follow applyState, which hides the body when folding; it has to stay visible while it
    // shrinks.
    m_body->setVisible(true);
    m_body->setMaximumHeight(expanding ? 0 : current);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    Q_EMIT expandedChanged(expanding);
}

bool CollapsibleCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The release counts only inside the header, so dragging off before letting go cancels the
        // click.
        if (mouse->button() == Qt::LeftButton && m_header->rect().contains(mouse->position().toPoint())) {
            toggleAnimated();
            return true;
        }
    }
    // Consumed here, as a plain widget ignores a press and it would pass on to the parents.
    if (watched == m_header && event->type() == QEvent::MouseButtonPress)
        return true;
    return QWidget::eventFilter(watched, event);
}

void CollapsibleCard::changeEvent(QEvent *event)
{
    // applyColors sets the palette of the title label alone, so it does not bring this event back
    // to the card.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
    QWidget::changeEvent(event);
}

#include "moc_CollapsibleCard.cpp"
