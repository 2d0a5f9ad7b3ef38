#pragma once

#include <QString>

#include <functional>

// What the rows of an inbox item's action menu call back into the screen
// that opened it.
struct InboxMenuCallbacks {
    std::function<void()> onClarify;
    std::function<void(const QString &state)> onQuickState;
    std::function<void()> onDelete;
};
