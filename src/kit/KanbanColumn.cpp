/*
 * Maps each board column to its keyword, title, colour and glyph. The keyword from rawValue is the
 * base: fromRaw searches by it and displayName builds its text key from it. The symbol name is
 * looked up from the glyph in the same way. A new column needs an entry in allCases besides its
 * switch cases, or fromRaw never finds it.
 */
#include "kit/KanbanColumn.h"

#include "base/L.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"

const QList<KanbanColumn> &KanbanColumns::allCases()
{
    // Built on the first call and kept, so the returned reference stays valid.
    static const QList<KanbanColumn> cases{KanbanColumn::todo, KanbanColumn::next, KanbanColumn::waiting,
                                           KanbanColumn::someday, KanbanColumn::done};
    return cases;
}

QString KanbanColumns::rawValue(KanbanColumn column)
{
    switch (column) {
    case KanbanColumn::todo:
        return QStringLiteral("TODO");
    case KanbanColumn::next:
        return QStringLiteral("NEXT");
    case KanbanColumn::waiting:
        return QStringLiteral("WAITING");
    case KanbanColumn::someday:
        return QStringLiteral("SOMEDAY");
    case KanbanColumn::done:
        return QStringLiteral("DONE");
    }
    return {};
}

std::optional<KanbanColumn> KanbanColumns::fromRaw(const QString &text)
{
    for (KanbanColumn column : allCases()) {
        if (rawValue(column) == text)
            return column;
    }
    return std::nullopt;
}

QString KanbanColumns::displayName(KanbanColumn column)
{
    // The keyword is lowered to form the key: WAITING gives "state.waiting".
    return L::text(QStringLiteral("state.") + rawValue(column).toLower());
}

QColor KanbanColumns::color(KanbanColumn column)
{
    switch (column) {
    case KanbanColumn::todo:
        return NamedColor::blue();
    case KanbanColumn::next:
        return NamedColor::green();
    case KanbanColumn::waiting:
        return NamedColor::orange();
    case KanbanColumn::someday:
        return NamedColor::purple();
    case KanbanColumn::done:
        return NamedColor::secondary();
    }
    return NamedColor::secondary();
}

QString KanbanColumns::icon(KanbanColumn column)
{
    char32_t code = 0xF0131;
    switch (column) {
    case KanbanColumn::todo:
        code = 0xF0131;
        break;
    case KanbanColumn::next:
        code = 0xF0054;
        break;
    case KanbanColumn::waiting:
        code = 0xF051F;
        break;
    case KanbanColumn::someday:
        code = 0xF02D9;
        break;
    case KanbanColumn::done:
        code = 0xF0132;
        break;
    }
    // These code points lie above 0xFFFF, so one QChar cannot hold them: the string has a size()
    // of 2, a surrogate pair.
    return QString::fromUcs4(&code, 1);
}

QString KanbanColumns::symbolName(KanbanColumn column)
{
    return SymbolIcon::symbolForGlyph(icon(column)).value_or(QStringLiteral("circle"));
}
