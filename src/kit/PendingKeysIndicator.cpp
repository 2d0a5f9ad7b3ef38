/*
 * Shows the text of NavigationState in a label laid over the list's lower right corner. Each
 * pendingKeysChanged signal leads to display, which shows or hides the label, and a resize of the
 * list moves it through the event filter. Mouse events pass through to what lies below.
 */
#include "kit/PendingKeysIndicator.h"

#include "kit/NamedColor.h"
#include "kit/NavigationState.h"

#include <QEvent>
#include <QFontDatabase>

PendingKeysIndicator::PendingKeysIndicator(NavigationState *state, QWidget *list)
    : QLabel(list)
{
    setObjectName(QStringLiteral("pendingKeysIndicator"));
    setAccessibleName(QStringLiteral("pending keys"));
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(11);
    setFont(font);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setContentsMargins(6, 2, 6, 2);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, NamedColor::yellow());
    setPalette(palette);
    hide();
    list->installEventFilter(this);
    connect(state, &NavigationState::pendingKeysChanged, this, &PendingKeysIndicator::display);
}

bool PendingKeysIndicator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    return QLabel::eventFilter(watched, event);
}

void PendingKeysIndicator::display(const QString &pendingKeys)
{
    setText(pendingKeys);
    setVisible(!pendingKeys.isEmpty());
    if (!pendingKeys.isEmpty()) {
        // The size must be settled before place, which computes the position from it; raise then
        // puts the label above its siblings.
        adjustSize();
        place();
        raise();
    }
}

void PendingKeysIndicator::place()
{
    const QWidget *list = parentWidget();
    if (!list)
        return;
    constexpr int inset = 8;
    // With a list of 400 by 300 and a label of 30 by 18, the label lands at 362, 274.
    move(list->width() - width() - inset, list->height() - height() - inset);
}

#include "moc_PendingKeysIndicator.cpp"
