#pragma once

#include <QString>

// One action a list screen receives from its key handling. Moves and
// operators carry a count, a few actions a direction flag; each screen acts
// on the kinds it supports and ignores the others.
struct KeybindingAction {
    enum class Kind {
        // with a count
        moveUp,
        moveDown,
        selectRange,
        delete_,
        yank,
        change,
        // with a flag: next, before, above
        moveToSection,
        paste,
        create,
        // plain
        moveLeft,
        moveRight,
        moveToTop,
        moveToBottom,
        select,
        selectAll,
        clearSelection,
        complete,
        toggleState,
        setSchedule,
        setDeadline,
        refile,
        archive,
        toggleFocus,
        edit,
        enterNormalMode,
        enterVisualMode,
        enterInsertMode,
        enterSearchMode,
        search,
        refresh,
        help,
        close,
        undo,
        redo,
        repeatLast,
    };

    Kind kind = Kind::select;
    qint64 count = 0; // the moves and operators only
    bool flag = false; // moveToSection: next; paste: before; create: above

    static KeybindingAction moveUp(qint64 count) { return {Kind::moveUp, count, false}; }
    static KeybindingAction moveDown(qint64 count) { return {Kind::moveDown, count, false}; }
    static KeybindingAction moveToSection(bool next) { return {Kind::moveToSection, 0, next}; }
    static KeybindingAction plain(Kind kind) { return {kind, 0, false}; }

    bool operator==(const KeybindingAction &) const = default;
    // "moveDown(count: 3)", "moveToSection(next: true)", "select": for logs
    // and test failures.
    QString description() const;
};
