/*
 * Paints a rounded, tinted panel behind a word-wrapped label whose text can be selected with the
 * mouse.
 */
#include "projects/ProjectPanelLabel.h"

#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QPainter>

ProjectPanelLabel::ProjectPanelLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    setWordWrap(true);
    setMargin(10);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void ProjectPanelLabel::paintEvent(QPaintEvent *event)
{
    {
        // This painter must be gone before QLabel::paintEvent() opens its own on the same widget,
        // hence the inner scope. The panel comes first so that the text lies on top.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor panel = ThemeAwareView::themeFor(this).textSecondary();
        panel.setAlphaF(0.1);
        p.setPen(Qt::NoPen);
        p.setBrush(panel);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
    QLabel::paintEvent(event);
}

#include "moc_ProjectPanelLabel.cpp"
