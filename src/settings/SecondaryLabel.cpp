#include "settings/SecondaryLabel.h"

#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"

#include <QEvent>

SecondaryLabel::SecondaryLabel(const QString &text, QWidget *parent, bool error)
    : QLabel(text, parent), m_error(error)
{
    setFont(TextStyle::caption());
    setWordWrap(true);
    applyColor();
}

void SecondaryLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)
        applyColor();
}

void SecondaryLabel::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    applyColor();
}

void SecondaryLabel::applyColor()
{
    if (m_applying)
        return;
    m_applying = true;
    const Theme &theme = ThemeAwareView::themeFor(this);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, m_error ? theme.statusError() : theme.textSecondary());
    setPalette(p);
    m_applying = false;
}

#include "moc_SecondaryLabel.cpp"
