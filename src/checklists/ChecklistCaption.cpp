#include "checklists/ChecklistCaption.h"

#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QEvent>

ChecklistCaption::ChecklistCaption(const QString &text, QWidget *parent, Tone tone) : QLabel(text, parent), m_tone(tone)
{
    applyColor();
}

void ChecklistCaption::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        applyColor();
}

void ChecklistCaption::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    applyColor();
}

void ChecklistCaption::applyColor()
{
    if (m_applying)
        return;
    m_applying = true;
    const Theme &theme = ThemeAwareView::themeFor(this);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, m_tone == Tone::Error ? theme.statusError() : theme.textSecondary());
    setPalette(p);
    m_applying = false;
}

#include "moc_ChecklistCaption.cpp"
