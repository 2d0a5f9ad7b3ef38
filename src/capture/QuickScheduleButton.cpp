#include "capture/QuickScheduleButton.h"

#include "capture/CaptureStyle.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"

#include <QEvent>

QuickScheduleButton::QuickScheduleButton(const QString &label, const QString &symbol, std::function<void()> action,
                                         QWidget *parent)
    : QToolButton(parent)
{
    setText(label);
    setAccessibleName(label);
    setIcon(QIcon(SymbolIcon::pixmap(symbol, NamedColor::secondary(), 12)));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setFont(TextStyle::caption());
    restyle();
    // The style sheet fixes this button's own text colour, so a theme change
    // reaches it only through the widget it sits in.
    if (parent)
        parent->installEventFilter(this);
    connect(this, &QToolButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

bool QuickScheduleButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::PaletteChange && !m_restyling)
        restyle();
    return QToolButton::eventFilter(watched, event);
}

void QuickScheduleButton::restyle()
{
    // The text in the window's text colour: the button colour of a dark
    // theme is too dim on the translucent fill. A style sheet's
    // palette(window-text) is read once, so a theme change made later would
    // leave the text in the old theme's colour.
    m_restyling = true;
    const QWidget *host = parentWidget() ? parentWidget() : this;
    setStyleSheet(QStringLiteral("QToolButton { background: %1; color: %2; border: none; "
                                 "border-radius: 6px; padding: 5px 10px; }")
                      .arg(CaptureStyle::rgba(NamedColor::secondary(), 0.15), host->palette().color(QPalette::WindowText).name()));
    m_restyling = false;
}

#include "moc_QuickScheduleButton.cpp"
