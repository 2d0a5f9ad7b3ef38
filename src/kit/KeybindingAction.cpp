/*
 * Turns a key action into a short text such as "moveDown(count: 3)". The kind is first mapped to
 * its bare name, then description() appends the one value that kind carries, a count or a labelled
 * flag, or nothing. Both steps switch over the same enum, so a new kind has to be considered in
 * each of them.
 */
#include "kit/KeybindingAction.h"

namespace {

// Has no default label, so a compiler that checks enum switches can point out a kind that was
// added without a name here.
QString keybindingKindName(KeybindingAction::Kind kind)
{
    using K = KeybindingAction::Kind;
    switch (kind) {
    case K::moveUp: return QStringLiteral("moveUp");
    case K::moveDown: return QStringLiteral("moveDown");
    case K::selectRange: return QStringLiteral("selectRange");
    // The enumerator ends in an underscore because delete is a C++ keyword; the text leaves the
    // underscore out.
    case K::delete_: return QStringLiteral("delete");
    case K::yank: return QStringLiteral("yank");
    case K::change: return QStringLiteral("change");
    case K::moveToSection: return QStringLiteral("moveToSection");
    case K::paste: return QStringLiteral("paste");
    case K::create: return QStringLiteral("create");
    case K::moveLeft: return QStringLiteral("moveLeft");
    case K::moveRight: return QStringLiteral("moveRight");
    case K::moveToTop: return QStringLiteral("moveToTop");
    case K::moveToBottom: return QStringLiteral("moveToBottom");
    case K::select: return QStringLiteral("select");
    case K::selectAll: return QStringLiteral("selectAll");
    case K::clearSelection: return QStringLiteral("clearSelection");
    case K::complete: return QStringLiteral("complete");
    case K::toggleState: return QStringLiteral("toggleState");
    case K::setSchedule: return QStringLiteral("setSchedule");
    case K::setDeadline: return QStringLiteral("setDeadline");
    case K::refile: return QStringLiteral("refile");
    case K::archive: return QStringLiteral("archive");
    case K::toggleFocus: return QStringLiteral("toggleFocus");
    case K::edit: return QStringLiteral("edit");
    case K::enterNormalMode: return QStringLiteral("enterNormalMode");
    case K::enterVisualMode: return QStringLiteral("enterVisualMode");
    case K::enterInsertMode: return QStringLiteral("enterInsertMode");
    case K::enterSearchMode: return QStringLiteral("enterSearchMode");
    case K::search: return QStringLiteral("search");
    case K::refresh: return QStringLiteral("refresh");
    case K::help: return QStringLiteral("help");
    case K::close: return QStringLiteral("close");
    case K::undo: return QStringLiteral("undo");
    case K::redo: return QStringLiteral("redo");
    case K::repeatLast: return QStringLiteral("repeatLast");
    }
    // Reached only by a value that matches none of the enumerators, for instance one cast from an
    // integer.
    return QString();
}

} // namespace

// The text can say less than operator== compares: a select action with count 3 and one with count
// 0 are unequal, yet both read "select".
QString KeybindingAction::description() const
{
    const QString name = keybindingKindName(kind);
    switch (kind) {
    case Kind::moveUp:
    case Kind::moveDown:
    case Kind::selectRange:
    case Kind::delete_:
    case Kind::yank:
    case Kind::change:
        // The count is printed even when it is 0, so plain(Kind::yank) reads "yank(count: 0)".
        return name + QStringLiteral("(count: ") + QString::number(count) + QLatin1Char(')');
    case Kind::moveToSection:
        return name + QStringLiteral("(next: ") + (flag ? QStringLiteral("true") : QStringLiteral("false"))
               + QLatin1Char(')');
    case Kind::paste:
        return name + QStringLiteral("(before: ") + (flag ? QStringLiteral("true") : QStringLiteral("false"))
               + QLatin1Char(')');
    case Kind::create:
        return name + QStringLiteral("(above: ") + (flag ? QStringLiteral("true") : QStringLiteral("false"))
               + QLatin1Char(')');
    // A new kind that carries a value also lands here until it gets a case above, and its value is
    // then absent from the text.
    default:
        return name;
    }
}
