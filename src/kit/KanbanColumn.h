#pragma once

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

// The state columns of the kanban boards, in board order. The raw value is
// the org state keyword the column holds ("TODO"... "DONE").
enum class KanbanColumn { todo, next, waiting, someday, done };

namespace KanbanColumns {
const QList<KanbanColumn> &allCases();
QString rawValue(KanbanColumn column);
// The column whose raw value equals the text exactly (case-sensitive, no
// trimming): "NEXT" names next, "next" or "NEXT " none.
std::optional<KanbanColumn> fromRaw(const QString &text);
// The localized title ("state.todo"...), the raw value when untranslated.
QString displayName(KanbanColumn column);
// The fixed named colour of the column (not a theme colour).
QColor color(KanbanColumn column);
// The column's icon-font glyph, one private-use character.
QString icon(KanbanColumn column);
// The symbol name the glyph stands for (SymbolIcon draws it).
QString symbolName(KanbanColumn column);
} // namespace KanbanColumns
