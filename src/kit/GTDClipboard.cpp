/*
 * Sends each call to the default list or to a list kept under a character, depending on whether a
 * register is given.
 */
#include "kit/GTDClipboard.h"

GTDClipboard &GTDClipboard::shared()
{
    static GTDClipboard instance;
    return instance;
}

QList<GTDClipboard::ClipboardItem> &GTDClipboard::registerFor(std::optional<QChar> register_)
{
    // The hash's operator[] creates an empty list for a new name, so writers get something to
    // fill; retrieve() reads through value() and adds no entry.
    return register_ ? namedRegisters[*register_] : defaultRegister;
}

void GTDClipboard::yank(const QList<ClipboardItem> &items, std::optional<QChar> register_)
{
    registerFor(register_) = items;
    lastOperation = VimOperator::yank;
}

void GTDClipboard::store(const ClipboardItem &item, std::optional<QChar> register_)
{
    registerFor(register_).append(item);
}

QList<GTDClipboard::ClipboardItem> GTDClipboard::retrieve(std::optional<QChar> register_) const
{
    return register_ ? namedRegisters.value(*register_) : defaultRegister;
}

void GTDClipboard::clear(std::optional<QChar> register_)
{
    if (register_)
        namedRegisters.remove(*register_);
    else
        defaultRegister.clear();
}
