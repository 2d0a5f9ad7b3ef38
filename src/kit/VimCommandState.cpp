/*
 * Answers questions about a half-typed command and clears it.
 */
#include "kit/VimCommandState.h"

qint64 VimCommandState::effectiveCount() const
{
    return count.value_or(1);
}

QString VimCommandState::displayString() const
{
    QString text;
    if (register_)
        text += QLatin1Char('"') + *register_;
    if (count)
        text += QString::number(*count);
    // pendingOperator is not added, so its key shows only if keyBuffer holds it.
    return text + keyBuffer;
}

void VimCommandState::reset()
{
    *this = VimCommandState();
}
