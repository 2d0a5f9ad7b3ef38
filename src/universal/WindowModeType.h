#pragma once

#include <QChar>
#include <QList>
#include <QString>

#include <optional>

// The universal window's modes, in the order of its tabs and of the help
// overlay's rows.
enum class WindowModeType { capture, search, kanban, agenda, review, lists };

namespace WindowModeTypes {
const QList<WindowModeType> &allCases();
QString rawValue(WindowModeType mode);
// Exact, case-sensitive: "Search" names no mode.
std::optional<WindowModeType> fromRawValue(const QString &raw);
// The localized name shown on the tab and in the help overlay.
QString displayName(WindowModeType mode);
// The key that, with Ctrl, selects the mode ("c", "p", "k", "a", "r", "l").
std::optional<QChar> keyboardShortcut(WindowModeType mode);
} // namespace WindowModeTypes
