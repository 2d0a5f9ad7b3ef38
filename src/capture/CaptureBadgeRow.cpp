/*
 * Builds a badge's contents inside a widget the caller supplies; the layout and labels become its
 * children, so nothing is kept here. Call it once per widget, because one that already has a
 * layout does not take a second.
 */
#include "capture/CaptureBadgeRow.h"

#include "capture/CaptureStyle.h"
#include "kit/TextStyle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QWidget>

void CaptureBadgeRow::fill(QWidget *badge, const QString &symbol, const QColor &color, const QString &text,
                           qreal fontPixels, int horizontalPadding, int verticalPadding, int gap, bool mediumWeight)
{
    // Without this attribute a QWidget subclass may not paint its style sheet background.
    badge->setAttribute(Qt::WA_StyledBackground);
    badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(CaptureStyle::rgba(color, 0.15)));
    auto *row = new QHBoxLayout(badge);
    row->setContentsMargins(horizontalPadding, verticalPadding, horizontalPadding, verticalPadding);
    row->setSpacing(gap);
    QLabel *glyph = CaptureStyle::symbol(symbol, color, int(fontPixels), badge);
    // The badge's sheet has no selector and so reaches its children; left opaque, they would lay
    // the tint on twice.
    glyph->setStyleSheet(QStringLiteral("background: transparent;"));
    row->addWidget(glyph);
    if (!text.isEmpty()) {
        auto *label = new QLabel(text, badge);
        label->setObjectName(QStringLiteral("badgeText"));
        label->setFont(TextStyle::scaled(fontPixels, mediumWeight ? QFont::Medium : QFont::Normal));
        label->setStyleSheet(QStringLiteral("background: transparent; color: %1;").arg(color.name()));
        row->addWidget(label);
    }
}
