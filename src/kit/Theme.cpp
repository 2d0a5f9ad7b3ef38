/*
 * Maps a state keyword to one of the colours that the concrete theme supplies through its virtual
 * getters.
 */
#include "kit/Theme.h"

QColor Theme::stateColor(const QString &state) const
{
    // Upper-casing first lets "waiting" match WAITING; surrounding spaces are not trimmed.
    const QString s = state.toUpper();
    if (s == u"NEXT")
        return gtdNext();
    if (s == u"TODO" || s == u"CALL" || s == u"EMAIL")
        return gtdTodo();
    if (s == u"WAITING")
        return gtdWaiting();
    if (s == u"SOMEDAY")
        return gtdSomeday();
    if (s == u"DONE")
        return gtdDone();
    if (s == u"CANCELLED")
        return gtdCancelled();
    if (s == u"PROJECT")
        return gtdProject();
    return textSecondary();
}

#include "moc_Theme.cpp"
