/*
 * Maps each mode to its fixed text, its localized name and its Ctrl letter, and keeps the one
 * ordered list that the tabs, the key lookup and fromRawValue walk. A new mode must be added to
 * that list and to each switch here; left out of the list, it gets no tab and no key finds it.
 */
#include "universal/WindowModeType.h"

#include "base/L.h"

namespace WindowModeTypes {

const QList<WindowModeType> &allCases()
{
    static const QList<WindowModeType> cases = {WindowModeType::capture, WindowModeType::search,
                                                WindowModeType::kanban,  WindowModeType::agenda,
                                                WindowModeType::review,  WindowModeType::lists};
    return cases;
}

QString rawValue(WindowModeType mode)
{
    switch (mode) {
    case WindowModeType::capture: return QStringLiteral("capture");
    case WindowModeType::search: return QStringLiteral("search");
    case WindowModeType::kanban: return QStringLiteral("kanban");
    case WindowModeType::agenda: return QStringLiteral("agenda");
    case WindowModeType::review: return QStringLiteral("review");
    case WindowModeType::lists: return QStringLiteral("lists");
    }
    return QString();
}

std::optional<WindowModeType> fromRawValue(const QString &raw)
{
    // Searches through rawValue itself, so the two directions cannot disagree. Empty text matches
    // nothing, as each listed mode has a name.
    for (WindowModeType mode : allCases()) {
        if (rawValue(mode) == raw)
            return mode;
    }
    return std::nullopt;
}

QString displayName(WindowModeType mode)
{
    switch (mode) {
    case WindowModeType::capture: return L::UniversalWindow::capture();
    case WindowModeType::search: return L::UniversalWindow::search();
    case WindowModeType::kanban: return L::UniversalWindow::kanban();
    case WindowModeType::agenda: return L::UniversalWindow::agenda();
    case WindowModeType::review: return L::UniversalWindow::review();
    case WindowModeType::lists: return L::UniversalWindow::lists();
    }
    return QString();
}

std::optional<QChar> keyboardShortcut(WindowModeType mode)
{
    // Letters must stay distinct: the window's key lookup takes the first match in list order, so
    // a repeated letter would leave the later mode unreachable by key.
    switch (mode) {
    case WindowModeType::capture: return QChar(u'c');
    case WindowModeType::search: return QChar(u'p');
    case WindowModeType::kanban: return QChar(u'k');
    case WindowModeType::agenda: return QChar(u'a');
    case WindowModeType::review: return QChar(u'r');
    case WindowModeType::lists: return QChar(u'l');
    }
    return std::nullopt;
}

} // namespace WindowModeTypes
