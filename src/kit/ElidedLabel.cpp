/*
 * Replaces QLabel's painting with one line elided to the current width; measuring and drawing both
 * use the copy of the text taken in the constructor.
 */
#include "kit/ElidedLabel.h"

#include <QPainter>

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
    , m_text(text)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(text);
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Much less than a long text needs, so a layout may squeeze the label and let the ellipsis
    // take over.
    return QSize(40, fontMetrics().height());
}

QSize ElidedLabel::sizeHint() const
{
    return QSize(fontMetrics().horizontalAdvance(m_text) + 2, fontMetrics().height());
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    painter.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(m_text, Qt::ElideRight, contentsRect().width()));
}

#include "moc_ElidedLabel.cpp"
