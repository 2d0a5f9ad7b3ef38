/*
 * Draws one source as a clickable row and reports clicks through a callback, without changing the
 * source itself. The row keeps a copy of the source and lays it out once in the constructor, so a
 * new state needs a new row. Clicks arrive by two separate paths, the check box's signal and the
 * row's own mouse events, and both end in the same callback, which may be empty.
 */
#include "settings/InboxSourceRow.h"

#include "base/L.h"
#include "kit/Color.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "settings/SecondaryLabel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

InboxSourceRow::InboxSourceRow(const InboxSource &source, std::function<void()> onToggle, QWidget *parent)
    : QFrame(parent), m_source(source), m_onToggle(std::move(onToggle))
{
    setObjectName(QStringLiteral("inboxSourceRow"));
    // The GTD inbox keeps its stored English name; it shows in the
    // interface language unless the user renamed it.
    const bool standardName =
        source.type == InboxSource::SourceType::gtdInbox && source.name == QLatin1String("Inbox");
    const QString shownName = standardName ? L::Nav::inbox() : source.name;
    setAccessibleName(shownName);
    setCursor(Qt::PointingHandCursor);
    const Theme &theme = ThemeAwareView::themeFor(parent);
    QColor tint = Color::fromHex(source.colorHex);
    tint.setAlphaF(0.10);
    // The object name in the selector keeps the rule on the row itself: QLabel is a QFrame too, so
    // a plain QFrame rule would tint the labels as well.
    setStyleSheet(QStringLiteral("QFrame#inboxSourceRow { border-radius: 6px; background: %1; }")
                      .arg(source.enabled ? tint.name(QColor::HexArgb) : QStringLiteral("transparent")));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    m_check = new QCheckBox(this);
    m_check->setObjectName(QStringLiteral("inboxSourceCheck"));
    m_check->setAccessibleName(shownName);
    m_check->setChecked(source.enabled);
    row->addWidget(m_check);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(1);
    auto *name = new QLabel(shownName, this);
    name->setFont(TextStyle::scaled(13));
    if (!source.enabled) {
        QPalette palette = name->palette();
        palette.setColor(QPalette::WindowText, theme.textSecondary());
        name->setPalette(palette);
    }
    texts->addWidget(name);
    if (!source.subtitle.isEmpty()) {
        auto *subtitle = new SecondaryLabel(source.subtitle, this);
        subtitle->setFont(TextStyle::scaled(10));
        texts->addWidget(subtitle);
    }
    row->addLayout(texts, 1);
    if (source.enabled) {
        auto *tick = new QLabel(this);
        tick->setPixmap(SymbolIcon::pixmap(QStringLiteral("checkmark"), theme.statusSuccess(), 12, devicePixelRatioF()));
        row->addWidget(tick);
    }
    // The box's own click toggles through the store like the row's; the
    // box shows the store's state when the tab redraws.
    connect(m_check, &QCheckBox::clicked, this, [this] {
        // Qt has already flipped the box when clicked arrives, so it is set back to the copied
        // state. setChecked doesn't emit clicked, so this handler isn't entered again.
        m_check->setChecked(m_source.enabled);
        if (m_onToggle)
            m_onToggle();
    });
}

void InboxSourceRow::mousePressEvent(QMouseEvent *event)
{
    // Taken, so that the release comes here too (the texts pass it on).
    if (event->button() == Qt::LeftButton)
        event->accept();
    else
        QFrame::mousePressEvent(event);
}

void InboxSourceRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the row cancels the click, as with a button. The callback can lead to
    // this row being replaced, and the base handler still runs after it, so the row must outlive
    // the call.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onToggle)
        m_onToggle();
    QFrame::mouseReleaseEvent(event);
}

#include "moc_InboxSourceRow.cpp"
