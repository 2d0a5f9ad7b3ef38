/*
 * Builds a centred column of three labels once and leaves fonts, colours and the pixmap to
 * restyle. That runs at the end of construction and again on each scale or palette change, so the
 * look follows both.
 */
#include "universal/PlaceholderModeView.h"

#include "base/L.h"
#include "kit/FontScaleManager.h"
#include "universal/UniversalStyle.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

PlaceholderModeView::PlaceholderModeView(const QString &title, const QString &icon, int phase, QWidget *parent)
    : QWidget(parent)
    , m_iconName(icon)
{
    setObjectName(QStringLiteral("placeholderMode"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("placeholderIcon"));
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setProperty("symbol", icon);
    m_title = new QLabel(title, this);
    m_title->setObjectName(QStringLiteral("placeholderTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_phase = new QLabel(L::UniversalWindow::comingSoonInPhase(phase), this);
    m_phase->setObjectName(QStringLiteral("placeholderPhase"));
    m_phase->setAlignment(Qt::AlignCenter);
    // This stretch and the equal one at the end share the spare height, which keeps the labels in
    // the middle.
    layout->addStretch(1);
    layout->addWidget(m_icon);
    layout->addWidget(m_title);
    layout->addWidget(m_phase);
    layout->addStretch(1);
    // With this view as the receiver, the connection ends when the view is destroyed.
    connect(&FontScaleManager::shared(), &FontScaleManager::scaleChanged, this, &PlaceholderModeView::restyle);
    restyle();
}

void PlaceholderModeView::restyle()
{
    const QColor secondary = UniversalStyle::secondary(this);
    // The colour is drawn into the pixmap, so a new palette needs a new pixmap.
    m_icon->setPixmap(UniversalStyle::symbol(m_iconName, secondary, 64, this));
    m_title->setFont(UniversalStyle::font(22));
    UniversalStyle::setLabelColor(m_title, secondary);
    m_phase->setFont(UniversalStyle::font(11));
    UniversalStyle::setLabelColor(m_phase, secondary);
}

void PlaceholderModeView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // m_phase is the last label made, so once it is set restyle can use all three.
    if (event->type() == QEvent::PaletteChange && m_phase)
        restyle();
}

#include "moc_PlaceholderModeView.cpp"
