#include "capture/QuickScheduleButton.h"

#include "capture/CaptureStyle.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"

QuickScheduleButton::QuickScheduleButton(const QString &label, const QString &symbol, std::function<void()> action,
                                         QWidget *parent)
    : QToolButton(parent)
{
    setText(label);
    setAccessibleName(label);
    setIcon(QIcon(SymbolIcon::pixmap(symbol, NamedColor::secondary(), 12)));
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setFont(TextStyle::caption());
    // The text in the window's text colour: the button colour of a dark
    // theme is too dim on the translucent fill.
    setStyleSheet(QStringLiteral("QToolButton { background: %1; color: palette(window-text); border: none; "
                                 "border-radius: 6px; padding: 5px 10px; }")
                      .arg(CaptureStyle::rgba(NamedColor::secondary(), 0.15)));
    connect(this, &QToolButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

#include "moc_QuickScheduleButton.cpp"
