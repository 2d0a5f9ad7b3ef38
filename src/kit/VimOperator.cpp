/*
 * Maps operators to keys with one switch and back by searching it, so the two directions cannot
 * disagree.
 */
#include "kit/VimOperator.h"

#include <array>

namespace {

// A new operator must be added here as well as to the switch, or the search will not find it.
constexpr std::array<VimOperator, 8> allVimOperators{VimOperator::delete_, VimOperator::yank,   VimOperator::change,
                                                     VimOperator::indent,  VimOperator::outdent, VimOperator::mark,
                                                     VimOperator::goTo,    VimOperator::fold};

} // namespace

QString vimOperatorRawValue(VimOperator op)
{
    switch (op) {
    case VimOperator::delete_:
        return QStringLiteral("d");
    case VimOperator::yank:
        return QStringLiteral("y");
    case VimOperator::change:
        return QStringLiteral("c");
    case VimOperator::indent:
        return QStringLiteral(">");
    case VimOperator::outdent:
        return QStringLiteral("<");
    case VimOperator::mark:
        return QStringLiteral("m");
    case VimOperator::goTo:
        return QStringLiteral("g");
    case VimOperator::fold:
        return QStringLiteral("z");
    }
    // Reached only by a value outside the enumeration.
    return QString();
}

std::optional<VimOperator> vimOperatorFromRawValue(const QString &rawValue)
{
    for (VimOperator op : allVimOperators) {
        // Compares the whole text and its case, so "D", "dd" and an empty text match nothing.
        if (vimOperatorRawValue(op) == rawValue)
            return op;
    }
    return std::nullopt;
}
